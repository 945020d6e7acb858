// Themes: the holder's installed theme, colour tables over injected system
// colours, fonts, banded gradients and a picture of the three themes.
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/support/ToolkitPaintWindow.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtCmdProfile.h"
#include "uitoolkit/controls/ExtButton.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace paint_manager_test
{

// Tests the paint manager holder and its themes. It checks theme installation and identity, the
// default, rotated and small fonts and the Marlett font, and colour tables and mixed brushes built
// from injected system colours and screen depths. It also checks banded gradients at 8 bits per
// pixel, the 252-colour palette, and a screenshot of three themes. Further tests cover the
// holder's cached wheel-scroll setting and the order in which relayed notifications reach the
// theme and the command profiles. They also check that every notification rebuilds the session,
// fonts, colours and brushes in a fixed order. Test hooks and the installed theme are reset around
// each fixture test; the other tests restore what they change themselves.
COLORREF FakeSysColor(int n)
{
    switch (n)
    {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_3DFACE: return RGB(212, 208, 200);
    case COLOR_3DSHADOW: return RGB(128, 128, 128);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    default: return ::GetSysColor(n);
    }
}

// Every test starts and ends with a fresh XP theme and no injection.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from default hooks and the default theme; a failing install aborts the test
        // before it runs.
        ExtTestHooks() = ExtPaintTestHooks();
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(nullptr));
    }
    void TearDown() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        g_PaintManager.InstallPaintManager(nullptr);
    }
};

TEST_F(ThemeTest, HolderInstallsThemes)
{
    // With no theme given, the holder installs the theme whose id is 2.
    EXPECT_EQ(g_PaintManager->GetThemeId(), 2);
    CExtPaintManager* pTheme = g_PaintManager.operator->();
    const HGDIOBJ hFont = pTheme->FontNormal.GetSafeHandle();
    const INT_PTR nColors = pTheme->Colors.GetSize();
    // the font families are enumerated on a screen device context, so the
    // installed Tahoma is found
    ASSERT_TRUE(g_PaintManager.OsFlags.Win2000OrLater);
    EXPECT_TRUE(pTheme->ThemeOptions.UseTahoma);
    LOGFONTA lf = {};
    pTheme->FontNormal.GetObject(sizeof(lf), &lf);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");

    // Reinstalling the theme already installed keeps it as it is: its font handle and table size
    // are unchanged.
    EXPECT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    EXPECT_EQ(g_PaintManager.operator->(), pTheme);
    EXPECT_EQ(pTheme->FontNormal.GetSafeHandle(), hFont);
    EXPECT_EQ(pTheme->Colors.GetSize(), nColors);

    struct Case
    {
        CRuntimeClass* pClass;
        int nId;
    } cases[] = {
        {RUNTIME_CLASS(CExtPaintManager), 1},
        {RUNTIME_CLASS(CExtPaintManagerNativeXP), 5},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), 3},
        {RUNTIME_CLASS(CExtPaintManagerStudio2005), 4},
    };
    for (const auto& c : cases)
    {
        // Each class is created through its runtime class, and the holder takes the new object in
        // the install call.
        auto* pNew = static_cast<CExtPaintManager*>(c.pClass->CreateObject());
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(pNew));
        EXPECT_EQ(g_PaintManager->GetThemeId(), c.nId);
        EXPECT_EQ(g_PaintManager->GetRuntimeClass(), c.pClass);
        EXPECT_NE(g_PaintManager->FontMarlett.GetSafeHandle(), nullptr);
        // Every theme's colour table holds at least 50 entries.
        EXPECT_GE(g_PaintManager->Colors.GetSize(), 50);
    }
    EXPECT_TRUE(g_PaintManager.InstallPaintManager(nullptr));
    EXPECT_EQ(g_PaintManager->GetThemeId(), 2);
    // For the default theme, the menu background is table entry 2001.
    EXPECT_EQ(g_PaintManager->GetMenuBackgroundColor(), g_PaintManager->GetColor(2001));
}

// The default font takes the menu font's description and changes its face
// only to a family the system has.
TEST_F(ThemeTest, DefaultFontPrefersAnInstalledFamilyOnly)
{
    NONCLIENTMETRICSA metrics = {};
    // Sizing the struct up to iPaddedBorderWidth leaves that last field out, so the call also
    // succeeds on systems whose struct lacks it.
    metrics.cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    const struct
    {
        LPCSTR pszFamily;
        const char* pszFace; // null: the menu font's own
    } cases[] = {{nullptr, "Tahoma"}, {"Kx No Such Family", nullptr}};
    for (const auto& c : cases)
    {
        ExtTestHooks().pszDefaultFontFace = c.pszFamily;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
        LOGFONTA lf = {};
        g_PaintManager->FontNormal.GetObject(sizeof(lf), &lf);
        EXPECT_STREQ(lf.lfFaceName, c.pszFace != nullptr ? c.pszFace : metrics.lfMenuFont.lfFaceName);
        // Only the face may change; the height always stays the menu font's.
        EXPECT_EQ(lf.lfHeight, metrics.lfMenuFont.lfHeight);
    }
}

// The rotated fonts: text top to bottom (270 degrees) and bottom to top (90),
// in "Arial" on the 9x family and on NT 4, else in the normal font's face.
TEST_F(ThemeTest, RotatedFontsTakeArialOnOldSystems)
{
    // The OS flags are global holder state, so they are saved here and restored, together with a
    // font rebuild, at the end.
    const auto savedFlags = g_PaintManager.OsFlags;
    const struct
    {
        bool bWin9x, bWinNT4, bArial;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        g_PaintManager.OsFlags.Win9x = c.bWin9x;
        g_PaintManager.OsFlags.WinNT4 = c.bWinNT4;
        CExtPaintManager* pm = g_PaintManager.operator->();
        // Rebuilds the fonts from the flags set just above.
        pm->UpdateSystemFonts();
        LOGFONTA normal = {};
        pm->FontNormal.GetObject(sizeof(normal), &normal);
        const struct
        {
            CFont* pFont;
            LONG nEscapement;
        } fonts[] = {{&pm->FontNormalVert, 2700},
                     {&pm->FontNormalVertRev, 900},
                     {&pm->FontBoldVert, 2700},
                     {&pm->FontBoldVertRev, 900}};
        for (const auto& f : fonts)
        {
            LOGFONTA lf = {};
            f.pFont->GetObject(sizeof(lf), &lf);
            // The escapement is in tenths of a degree, so 2700 means 270 degrees and 900 means 90
            // degrees.
            EXPECT_EQ(lf.lfEscapement, f.nEscapement);
            EXPECT_STREQ(lf.lfFaceName, c.bArial ? "Arial" : normal.lfFaceName) << c.bWin9x << c.bWinNT4;
        }
    }
    g_PaintManager.OsFlags = savedFlags;
    g_PaintManager->UpdateSystemFonts();
}

TEST_F(ThemeTest, ColoursFromInjectedSystemColours)
{
    ExtTestHooks().pfnSysColor = FakeSysColor;
    // A depth above 8 bits per pixel makes the theme mix solid colours.
    ExtTestHooks().nScreenBitsPerPixel = 32;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    CExtPaintManager* pm = g_PaintManager.operator->();
    // Each expected value is derived from the faked system colours above.
    EXPECT_EQ(pm->GetColor(1000), RGB(219, 216, 209));
    EXPECT_EQ(pm->GetColor(2001), RGB(249, 248, 247));
    for (int n = 1002; n <= 1009; ++n)
        EXPECT_EQ(pm->GetColor(n), RGB(112, 112, 112)) << n;
    EXPECT_EQ(pm->GetColor(1011), RGB(0, 0, 0));
    EXPECT_EQ(pm->DisabledDrawStateFlags, static_cast<UINT>(DSS_MONO));

    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    pm = g_PaintManager.operator->();
    // For the classic theme, entry 2001, negative indices and indices beyond the table all answer
    // the face colour.
    for (int n : {2001, -5, 999, 5000})
        EXPECT_EQ(pm->GetColor(n), RGB(212, 208, 200)) << n;
    EXPECT_EQ(pm->GetBrush(COLOR_3DFACE), ::GetSysColorBrush(COLOR_3DFACE));
    // Index 50 is outside the brush table and falls back to the face brush.
    EXPECT_EQ(pm->GetBrush(50), pm->GetBrush(COLOR_3DFACE));
    EXPECT_EQ(pm->GetMenuBackgroundColor(), pm->GetColor(1000));

    // a system notification rebuilds from the new colours, once
    ExtTestHooks().pfnSysColor = nullptr;
    pm->OnSysColorChange();
    EXPECT_EQ(pm->GetColor(2001), ::GetSysColor(COLOR_3DFACE));
}

TEST_F(ThemeTest, MixedBrushesFollowTheDepth)
{
    ExtTestHooks().pfnSysColor = FakeSysColor;
    ExtTestHooks().nScreenBitsPerPixel = 32;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    LOGBRUSH lb = {};
    ASSERT_TRUE(g_PaintManager->FillBrushes[CExtPaintManager::BrushShadow40].GetObject(sizeof(lb), &lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(162, 160, 157)); // 2/5 of the way from shadow to face

    // At 8 bits per pixel, rebuilding the brushes turns the same brush into a pattern brush.
    ExtTestHooks().nScreenBitsPerPixel = 8;
    g_PaintManager->InitBrushes();
    ASSERT_TRUE(g_PaintManager->FillBrushes[CExtPaintManager::BrushShadow40].GetObject(sizeof(lb), &lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_PATTERN));
}

// System colours for the mixed brushes, unlike the theme's own entries.
COLORREF BrushSysColor(int n)
{
    switch (n)
    {
    case COLOR_3DFACE: return RGB(200, 100, 50);
    case COLOR_3DSHADOW: return RGB(93, 61, 20);
    case COLOR_3DHILIGHT: return RGB(255, 220, 3);
    case COLOR_3DDKSHADOW: return RGB(10, 20, 30);
    default: return ::GetSysColor(n);
    }
}

// The twelve mixed brushes: the even ones mix the theme's table entries,
// the odd ones the live system colours; halves truncate toward zero and
// fifths round. At 8 bits per pixel they are patterns of the plain colours.
TEST_F(ThemeTest, MixedBrushesTable)
{
    ExtTestHooks().pfnSysColor = BrushSysColor;
    ExtTestHooks().nScreenBitsPerPixel = 32;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtPaintManager* pm = g_PaintManager.operator->();
    // the theme's entries differ from the system's, as after a Luna table
    pm->InstallColor(RGB(100, 150, 200), COLOR_3DFACE);
    pm->InstallColor(RGB(40, 90, 7), COLOR_3DSHADOW);
    pm->InstallColor(RGB(233, 11, 250), COLOR_3DHILIGHT);
    pm->InstallColor(RGB(1, 2, 3), COLOR_3DDKSHADOW);
    // The brushes must be rebuilt after the table changes; brushes created earlier do not follow
    // the new entries.
    pm->InitBrushes();
    const COLORREF kMixed[CExtPaintManager::MixedBrushCount] = {
        RGB(166, 81, 225), RGB(227, 160, 27), RGB(70, 120, 103), RGB(146, 80, 35),
        RGB(180, 67, 230), RGB(233, 172, 22), RGB(64, 114, 84),  RGB(136, 77, 32),
        RGB(206, 39, 240), RGB(244, 196, 12), RGB(52, 102, 46),  RGB(114, 69, 26),
    };
    for (int i = 0; i < CExtPaintManager::MixedBrushCount; ++i)
    {
        LOGBRUSH lb = {};
        ASSERT_TRUE(pm->FillBrushes[i].GetObject(sizeof(lb), &lb)) << i;
        EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID)) << i;
        EXPECT_EQ(lb.lbColor, kMixed[i]) << i;
    }

    ExtTestHooks().nScreenBitsPerPixel = 8;
    pm->InitBrushes();
    // the colour each brush shows at (x, y), by the entries of its row
    typedef int (*PatternFn)(int x, int y);
    const PatternFn kPatterns[6] = {
        [](int x, int y) { return (x + y) % 2 == 0 ? 15 : 20; },
        [](int x, int y) { return (x + y) % 2 == 0 ? 16 : 15; },
        [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? 15 : 20; },
        [](int, int) { return 16; },
        [](int x, int y) { return x % 4 < 2 && y % 4 < 2 && (x + y) % 2 == 0 ? 15 : 20; },
        [](int x, int y) { return (x + y) % 2 == 0 ? 21 : 16; },
    };
    for (int i = 0; i < CExtPaintManager::MixedBrushCount; ++i)
    {
        const bool bSystem = i % 2 != 0;
        // The 16x16 canvas is a multiple of the 4-pixel repeat of the largest pattern.
        kxgui::DibCanvas canvas(16, 16, RGB(1, 1, 1));
        const RECT rc = {0, 0, 16, 16};
        ASSERT_NE(pm->FillBrushes[i].GetSafeHandle(), nullptr) << i;
        ::FillRect(canvas.Dc(), &rc, static_cast<HBRUSH>(pm->FillBrushes[i].GetSafeHandle()));
        const kxgui::PixelBuffer px = canvas.Pixels();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Brushes 2k and 2k+1 share row k's pattern and differ only in their colour
                // source.
                const int nEntry = kPatterns[i / 2](x, y);
                const COLORREF clr = bSystem ? BrushSysColor(nEntry) : pm->GetColor(nEntry);
                ASSERT_EQ(px.At(x, y), clr) << "brush " << i << " at " << x << "," << y;
            }
    }
}

// A theme asked before the holder installed it has no face entry to fall
// back to: it answers black and no brush instead of reading past its tables.
TEST_F(ThemeTest, AThemeNotYetInstalledAnswersBlackAndNoBrush)
{
    // A theme constructed on its own, with no holder install, has empty tables.
    CExtPaintManager pm;
    for (int n : {0, COLOR_3DFACE, 1000, 5000})
        EXPECT_EQ(pm.GetColor(n), RGB(0, 0, 0)) << n;
    EXPECT_EQ(pm.GetBrush(COLOR_3DFACE), nullptr);
    EXPECT_EQ(pm.GetBrush(60), nullptr);
}

TEST_F(ThemeTest, BandedGradientAtEightBits)
{
    // Ignoring the gradient fill function forces the banded drawing path; the 8-bit DC depth
    // selects coarse bands.
    ExtTestHooks().bIgnoreGradientFillFn = true;
    ExtTestHooks().nDcBitsPerPixel = 8;
    kxgui::DibCanvas canvas(40, 4);
    CDC dc;
    dc.Attach(canvas.Dc());
    CExtPaintManager::PaintGradientRect(dc, CRect(0, 0, 40, 4), RGB(0, 0, 0), RGB(0, 0, 250), false, 256);
    dc.Detach();
    const kxgui::PixelBuffer pixels = canvas.Pixels();
    std::set<COLORREF> bands;
    for (int x = 0; x < 40; ++x)
        bands.insert(pixels.At(x, 2));
    // At 8 bits per pixel the 40-pixel run shows 10 distinct colours.
    EXPECT_EQ(bands.size(), 10u);
    EXPECT_EQ(pixels.At(0, 2), RGB(0, 0, 0));
    // the first band is one pixel, the next four
    EXPECT_EQ(pixels.At(1, 2), RGB(0, 0, 25));
    EXPECT_EQ(pixels.At(4, 2), RGB(0, 0, 25));

    // above 8 bits one band per pixel
    ExtTestHooks().nDcBitsPerPixel = 32;
    CDC dc2;
    dc2.Attach(canvas.Dc());
    // Paints over the whole canvas again, so no band from the first pass survives in row 2.
    CExtPaintManager::PaintGradientRect(dc2, CRect(0, 0, 40, 4), RGB(0, 0, 0), RGB(0, 0, 200), false, 256);
    dc2.Detach();
    const kxgui::PixelBuffer fine = canvas.Pixels();
    bands.clear();
    for (int x = 0; x < 40; ++x)
        bands.insert(fine.At(x, 2));
    // At 32 bits per pixel each of the 40 pixels gets its own colour.
    EXPECT_EQ(bands.size(), 40u);
}

// A theme whose default font is a menu font of a given height.
class CFixedFontTheme : public CExtPaintManagerXP
{
public:
    // Fixes the height the theme reports for its default font.
    explicit CFixedFontTheme(int nHeight) : m_nHeight(nHeight) {}
    // Returns a new Tahoma font of the fixed height; this is the handle the theme builds its fonts
    // from.
    HFONT GetDefaultFontHandle() override
    {
        LOGFONTA lf = {};
        lf.lfHeight = m_nHeight;
        lstrcpyA(lf.lfFaceName, "Tahoma");
        return ::CreateFontIndirectA(&lf);
    }
    int m_nHeight;
};

LONG FontHeight(const CFont& font)
{
    LOGFONTA lf = {};
    font.GetObject(sizeof(lf), &lf);
    return lf.lfHeight;
}

TEST_F(ThemeTest, SmallFontsAndMarlett)
{
    // The cases pair a menu font height with the expected small font height: -13 gives -11, while
    // -10 and 14 are kept.
    for (auto [nMenu, nSmall] : {std::pair<int, int>{-13, -11}, {-10, -10}, {14, 14}})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CFixedFontTheme(nMenu)));
        CExtPaintManager* pm = g_PaintManager.operator->();
        EXPECT_EQ(FontHeight(pm->FontNormal), nMenu);
        for (CFont* pFont : {&pm->FontSmall, &pm->FontSmallVert, &pm->FontSmallVertRev, &pm->FontSmallBold,
                             &pm->FontSmallBoldVert, &pm->FontSmallBoldVertRev})
            EXPECT_EQ(FontHeight(*pFont), nSmall) << nMenu;
    }
    // The Marlett font is one pixel shorter than the menu check mark height.
    EXPECT_EQ(FontHeight(g_PaintManager->FontMarlett), ::GetSystemMetrics(SM_CYMENUCHECK) - 1);
    LOGFONTA lf = {};
    g_PaintManager->FontBoldVertRev.GetObject(sizeof(lf), &lf);
    EXPECT_EQ(lf.lfEscapement, 900);
    // The bold rotated fonts use weight 900 as well as a 90-degree escapement.
    EXPECT_EQ(lf.lfWeight, 900);

    // Marlett's "0" is a glyph (the minimise bar), not the digit of the menu font
    auto draw = [](CFont& font)
    {
        kxgui::DibCanvas canvas(32, 32);
        HGDIOBJ hOld = ::SelectObject(canvas.Dc(), font.GetSafeHandle());
        ::SetBkMode(canvas.Dc(), TRANSPARENT);
        ::TextOutA(canvas.Dc(), 4, 4, "0", 1);
        ::SelectObject(canvas.Dc(), hOld);
        return canvas.Pixels();
    };
    {
        // Reads back the face the DC actually selected, to confirm no substitute font was mapped
        // in.
        kxgui::DibCanvas probe(4, 4);
        HGDIOBJ hOld = ::SelectObject(probe.Dc(), g_PaintManager->FontMarlett.GetSafeHandle());
        char face[LF_FACESIZE] = {};
        ::GetTextFaceA(probe.Dc(), LF_FACESIZE, face);
        ::SelectObject(probe.Dc(), hOld);
        EXPECT_STREQ(face, "Marlett");
    }
    const kxgui::PixelBuffer marlett = draw(g_PaintManager->FontMarlett);
    const kxgui::PixelBuffer normal = draw(g_PaintManager->FontNormal);
    EXPECT_NE(marlett.pixels, normal.pixels);
    // Fewer than all 1024 pixels are white, so the glyph drew something.
    EXPECT_LT(marlett.CountColor(RGB(255, 255, 255), CRect(0, 0, 32, 32)), 32 * 32);
}

TEST_F(ThemeTest, RebuildsReplaceFontsAndKeepTheTable)
{
    CExtPaintManager* pm = g_PaintManager.operator->();
    const INT_PTR nColors = pm->Colors.GetSize();
    const HGDIOBJ hOldBold = pm->FontBold.GetSafeHandle();
    // Two rounds of rebuilding, so that a leak or duplicate entry from repeated rebuilds would
    // show.
    for (int i = 0; i < 2; ++i)
    {
        pm->UpdateSystemFonts();
        pm->InitColorTable();
    }
    EXPECT_EQ(pm->Colors.GetSize(), nColors);
    EXPECT_EQ(pm->Brushes.GetSize(), 50);
    // Object type 0 means the old bold handle no longer names a GDI object, so the rebuild deleted
    // it.
    EXPECT_EQ(::GetObjectType(hOldBold), 0u); // deleted, not leaked
    std::set<HGDIOBJ> fonts;
    for (CFont* pFont : {&pm->FontNormal, &pm->FontNormalVert, &pm->FontNormalVertRev, &pm->FontBold, &pm->FontBoldVert,
                         &pm->FontBoldVertRev, &pm->FontSmall, &pm->FontSmallVert, &pm->FontSmallVertRev,
                         &pm->FontSmallBold, &pm->FontSmallBoldVert, &pm->FontSmallBoldVertRev, &pm->FontMarlett})
    {
        EXPECT_EQ(::GetObjectType(pFont->GetSafeHandle()), static_cast<DWORD>(OBJ_FONT));
        fonts.insert(pFont->GetSafeHandle());
    }
    // All 13 fonts are distinct live handles; none is shared or left empty.
    EXPECT_EQ(fonts.size(), 13u);
}

TEST_F(ThemeTest, PaletteOf252Colours)
{
    PALETTEENTRY entries[252] = {};
    ASSERT_EQ(g_PaintManager->Palette.GetPaletteEntries(0, 252, entries), 252u);
    // Entries are indexed as a*36 + b*6 + c; the values checked here are the exact ones the
    // palette must hold.
    EXPECT_EQ(entries[6 * 36 + 5 * 6 + 5].peRed, 255);
    EXPECT_EQ(entries[1 * 36 + 2 * 6 + 3].peRed, 42);
    EXPECT_EQ(entries[1 * 36 + 2 * 6 + 3].peGreen, 102);
    EXPECT_EQ(entries[1 * 36 + 2 * 6 + 3].peBlue, 153);
}

// Swatches and gradients of the installed theme.
void PaintSwatches(CDC& dc)
{
    // Each swatch is 20 pixels wide and the swatches sit 22 pixels apart, starting at x = 4.
    const int indices[] = {1000, 1001, 1002, 1006, 1010, 1012, 1013, 1016, 1018, 1019,
                           2000, 2001, 2002, 2003, 2004, 2005, 2007, 2009, 2011};
    int x = 4;
    for (int n : indices)
    {
        dc.FillSolidRect(x, 4, 20, 20, g_PaintManager->GetColor(n));
        x += 22;
    }
    // The first gradient runs across; the second, with the flag set, runs down.
    CExtPaintManager::PaintGradientRect(dc, CRect(4, 30, 420, 60), g_PaintManager->GetColor(1000),
                                        g_PaintManager->GetColor(1019), false, 256);
    CExtPaintManager::PaintGradientRect(dc, CRect(4, 64, 420, 94), g_PaintManager->GetColor(2001),
                                        g_PaintManager->GetColor(2004), true, 256);
    HGDIOBJ hOld = dc.SelectObject(g_PaintManager->FontNormal.GetSafeHandle());
    dc.SetBkMode(TRANSPARENT);
    char text[64];
    wsprintfA(text, "theme %d", g_PaintManager->GetThemeId());
    dc.TextOut(4, 98, text, lstrlenA(text));
    // Draws Marlett glyphs next to the theme id, so a wrong font shows up in the picture.
    dc.SelectObject(g_PaintManager->FontMarlett.GetSafeHandle());
    dc.TextOut(100, 98, "012r", 4);
    dc.SelectObject(hOld);
}

TEST_F(ThemeTest, ThreeThemesScreenshot)
{
    // The window calls PaintSwatches each time it paints, so each capture shows the theme
    // installed at that moment.
    kxtest::ToolkitPaintWindow wnd(430, 3 * 120, "themes", RGB(255, 255, 255), PaintSwatches);
    ASSERT_NE(wnd.Hwnd(), nullptr);
    kxgui::PixelBuffer all;
    all.width = 430;
    all.height = 3 * 120;
    // The stitched picture holds one 120-pixel row per theme, three themes in all.
    all.pixels.resize(static_cast<size_t>(all.width) * all.height);
    int nRow = 0;
    for (CRuntimeClass* pClass :
         {RUNTIME_CLASS(CExtPaintManager), RUNTIME_CLASS(CExtPaintManagerXP), RUNTIME_CLASS(CExtPaintManagerNativeXP)})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(pClass->CreateObject())));
        const kxgui::PixelBuffer shot = wnd.PaintAndCapture();
        ASSERT_FALSE(shot.IsEmpty());
        // The capture has no high byte, so it is masked off the table colour before comparing.
        EXPECT_EQ(shot.At(10, 10), g_PaintManager->GetColor(1000) & 0xFFFFFF);
        // The x value 4 + 22 * 11 + 10 is the middle of the twelfth swatch, which is entry 2001.
        EXPECT_EQ(shot.At(4 + 22 * 11 + 10, 10), g_PaintManager->GetColor(2001));
        for (int y = 0; y < 120 && y < shot.height; ++y)
            for (int x = 0; x < shot.width && x < all.width; ++x)
                all.pixels[static_cast<size_t>(nRow * 120 + y) * all.width + x] =
                    shot.pixels[static_cast<size_t>(y) * shot.width + x];
        ++nRow;
    }
    EXPECT_FALSE(kxgui::SaveArtifact(all, "themes.png").empty());
}

} // namespace

namespace paint_manager_test
{

TEST(PaintManagerHolder, WheelLinesAreReadOnceUntilASettingChanges)
{
    // The user's setting is saved here and restored at the end, because the test changes it
    // system-wide.
    UINT nSaved = 3;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &nSaved, 0);
    struct Case
    {
        UINT nSetting, nExpected;
    } cases[] = {{0, 2}, {1, 2}, {5, 5}, {WHEEL_PAGESCROLL, WHEEL_PAGESCROLL}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(::SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, c.nSetting, nullptr, 0));
        // the cached value stays until a relay window passes a setting change on
        const UINT nBefore = g_PaintManager.GetMouseWheelScrollLines();
        EXPECT_EQ(g_PaintManager.GetMouseWheelScrollLines(), nBefore);
        // Simulates the relayed setting change, which makes the holder read the setting again.
        g_PaintManager.HandleSettingChange(nullptr, SPI_SETWHEELSCROLLLINES, 0);
        EXPECT_EQ(g_PaintManager.GetMouseWheelScrollLines(), c.nExpected) << c.nSetting;
    }
    ::SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, nSaved, nullptr, 0);
    // Refreshes the cache after the restore, so later readers see the user's setting.
    g_PaintManager.HandleSettingChange(nullptr, SPI_SETWHEELSCROLLLINES, 0);
}

// What a system notification reaches, in the order it arrives.
std::vector<std::string> g_relayed;

std::string Entry(const char* pszWho, const char* pszWhat, long a, long b, long c)
{
    return std::string(pszWho) + " " + pszWhat + " " + std::to_string(a) + " " + std::to_string(b) + " " +
           std::to_string(c);
}

// Logs each notification, then passes it to the XP theme, so the theme still rebuilds.
class CRelayLoggingTheme : public CExtPaintManagerXP
{
public:
    void OnDisplayChange(int nBitsPerPixel, int cx, int cy) override
    {
        g_relayed.push_back(Entry("theme", "display", nBitsPerPixel, cx, cy));
        CExtPaintManagerXP::OnDisplayChange(nBitsPerPixel, cx, cy);
    }
    void OnThemeChanged(WPARAM wParam, LPARAM lParam) override
    {
        g_relayed.push_back(Entry("theme", "style", static_cast<long>(wParam), static_cast<long>(lParam), 0));
        CExtPaintManagerXP::OnThemeChanged(wParam, lParam);
    }
};

// Only logs, so the order of theme and profile calls is all that is observed.
class CRelayLoggingProfile : public CExtCmdProfile
{
public:
    using CExtCmdProfile::CExtCmdProfile;
    void OnDisplayChange(int nBitsPerPixel, int cx, int cy) override
    {
        g_relayed.push_back(Entry("profile", "display", nBitsPerPixel, cx, cy));
    }
    void OnThemeChanged(WPARAM wParam, LPARAM lParam) override
    {
        g_relayed.push_back(Entry("profile", "style", static_cast<long>(wParam), static_cast<long>(lParam), 0));
    }
};

// A window that passes system notifications on tells the theme first, so
// that the command icons rebuilt next take the theme's new values; the
// display change's size words are signed.
TEST(PaintManagerHolder, ARelayWindowTellsTheThemeBeforeTheCommands)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CRelayLoggingTheme));
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "relay host", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CExtButton button;
    ASSERT_TRUE(button.Create("Relay", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(4, 4, 90, 30), &host, 1));
    ASSERT_TRUE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(&button));
    auto* pProfile = new CRelayLoggingProfile("relay-order");
    ASSERT_TRUE(g_CmdManager->SetupProfile("relay-order", host.m_hWnd, pProfile));

    g_relayed.clear();
    // The low word is -5 stored as an unsigned WORD; the log expects -5, so the relay sign-extends
    // it.
    button.SendMessage(WM_DISPLAYCHANGE, 16, MAKELPARAM(static_cast<WORD>(-5), 600));
    button.SendMessage(WM_THEMECHANGED, 7, 9);
    const std::vector<std::string> expected = {"theme display 16 -5 600", "profile display 16 -5 600",
                                               "theme style 7 9 0", "profile style 7 9 0"};
    EXPECT_EQ(g_relayed, expected);

    // Detaches the profile before destroying the windows, then restores the default theme.
    EXPECT_TRUE(g_CmdManager->DetachWindowFromProfile(host.m_hWnd, true));
    button.DestroyWindow();
    host.DestroyWindow();
    g_PaintManager.InstallPaintManager(nullptr);
}

// A theme that logs the steps of a rebuild, and a rebuild of its own on
// WM_SYSCOLORCHANGE that the other notifications must not borrow.
class CRebuildLoggingTheme : public CExtPaintManagerXP
{
public:
    std::vector<std::string> steps;
    void OnPaintSessionComplete(CObject* pHelperSrc, LPARAM lParam) override
    {
        // A session from this theme with lParam 0 is logged as plain "session"; any other source
        // is logged differently, so a wrong source fails the test.
        steps.push_back(pHelperSrc == this && lParam == 0 ? "session" : "session from elsewhere");
        CExtPaintManagerXP::OnPaintSessionComplete(pHelperSrc, lParam);
    }
    void UpdateSystemFonts() override
    {
        steps.push_back("fonts");
        CExtPaintManagerXP::UpdateSystemFonts();
    }
    void InitColorTable() override
    {
        steps.push_back("colours");
        CExtPaintManagerXP::InitColorTable();
    }
    void InitBrushes() override
    {
        steps.push_back("brushes");
        CExtPaintManagerXP::InitBrushes();
    }
    // Logs its own step before the base call, so its steps come before the shared rebuild in the
    // log.
    void OnSysColorChange() override
    {
        steps.push_back("own colour change");
        CExtPaintManagerXP::OnSysColorChange();
    }
};

// Every notification rebuilds session, fonts, colours and brushes in this
// order through the one shared body, whatever the theme does with
// WM_SYSCOLORCHANGE, and ignores its arguments.
TEST(PaintManagerHolder, EveryNotificationRebuildsInOrderThroughTheSharedBody)
{
    auto* pTheme = new CRebuildLoggingTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    const std::vector<std::string> rebuild = {"session", "fonts", "colours", "brushes"};
    pTheme->steps.clear();
    pTheme->OnSettingChange(SPI_SETNONCLIENTMETRICS, 0);
    EXPECT_EQ(pTheme->steps, rebuild) << "setting change";
    pTheme->steps.clear();
    // The arguments differ between calls, yet the log must be the same, which shows the rebuild
    // ignores them.
    pTheme->OnDisplayChange(8, -1, 600);
    EXPECT_EQ(pTheme->steps, rebuild) << "display change";
    pTheme->steps.clear();
    pTheme->OnThemeChanged(7, 9);
    EXPECT_EQ(pTheme->steps, rebuild) << "style change";
    pTheme->steps.clear();
    // Only the colour change adds the theme's own step, and the shared rebuild still follows it.
    pTheme->OnSysColorChange();
    std::vector<std::string> own = {"own colour change"};
    own.insert(own.end(), rebuild.begin(), rebuild.end());
    EXPECT_EQ(pTheme->steps, own) << "colour change";
    g_PaintManager.InstallPaintManager(nullptr);
}

// The 9x family with a version-4 shell has no wheel setting to ask: the
// answer stays 3 whatever the system says.
TEST(PaintManagerHolder, WheelLinesOnThe9xFamilyStayThree)
{
    UINT nSaved = 3;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &nSaved, 0);
    // A wheel setting other than 3 tells the forced 9x answer apart from the real one.
    ASSERT_TRUE(::SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 7, nullptr, 0));
    const CExtPaintManagerHolder::OsFlagBits savedFlags = g_PaintManager.OsFlags;
    const OSVERSIONINFOA savedVersion = g_PaintManager.OsVersionInfo;
    g_PaintManager.OsFlags.WinNT = false;
    g_PaintManager.OsFlags.Win9x = true;
    g_PaintManager.OsVersionInfo.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    g_PaintManager.OsVersionInfo.dwMajorVersion = 4;
    // Clearing the cache flag forces the next call to answer again for the faked system.
    g_PaintManager.WheelScrollLinesCached = false;
    const UINT n9x = g_PaintManager.GetMouseWheelScrollLines();
    // The OS state is restored before the checks, so a failed expectation cannot leave the holder
    // faking 9x.
    g_PaintManager.OsFlags = savedFlags;
    g_PaintManager.OsVersionInfo = savedVersion;
    g_PaintManager.WheelScrollLinesCached = false;
    EXPECT_EQ(n9x, 3u);
    // With the real flags back and the cache cleared, the answer is the system's 7.
    EXPECT_EQ(g_PaintManager.GetMouseWheelScrollLines(), 7u);
    ::SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, nSaved, nullptr, 0);
    // Clears the cache after the restore, so the next reader picks up the user's setting.
    g_PaintManager.WheelScrollLinesCached = false;
}

} // namespace
