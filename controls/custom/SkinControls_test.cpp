// The skinned controls drawn into DIB sections and probed pixel by pixel:
// the check box pictures against the skin bitmaps themselves, the fallbacks
// to the toolkit's drawing, and the frames of the group box, edit and combo
// box against the theme's drawing of the records they should hand over.
#include "controls/custom/SkinControls.h"

#include "controls/custom/ControlsRes.h"
#include "framework/win/Dc.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include "tests/support/ControlStage.h"
#include "tests/support/PaintingParent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every canvas is filled with this colour first, so a pixel that still holds it was not painted
// over.
constexpr COLORREF kCanvas = RGB(0, 200, 200);
// The colour the skin bitmaps use for transparent pixels; passed as the mask colour and treated as
// see-through when comparing pictures.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Sets the global check box skin for one scope and puts the previous value back on destruction, so
// a failing assertion inside a test cannot leave a changed skin for the next test.
class ScopedSkin
{
public:
    explicit ScopedSkin(int nSkin) : m_nOld(g_nCheckBoxSkin) { g_nCheckBoxSkin = nSkin; }
    ~ScopedSkin() { g_nCheckBoxSkin = m_nOld; }
    ScopedSkin(const ScopedSkin&) = delete;
    ScopedSkin& operator=(const ScopedSkin&) = delete;

private:
    // The skin that was active before construction, restored exactly once since copying is
    // deleted.
    int m_nOld;
};

// What a painting step leaves on a canvas of the size.
kxgui::PixelBuffer Paint(int cx, int cy, const std::function<void(CDC& dc)>& paint)
{
    // A DIB section of the given size filled with kCanvas, read back after the painting step.
    kxgui::DibCanvas canvas(cx, cy, kCanvas);
    CDC dc;
    // The CDC only wraps the canvas's device context; detaching before it goes out of scope keeps
    // CDC's destructor from deleting a DC it did not create.
    dc.Attach(canvas.Dc());
    paint(dc);
    dc.Detach();
    return canvas.Pixels();
}

// The skin bitmap as the program's resources hold it.
kxgui::PixelBuffer SkinBitmapPixels(UINT nBitmapID)
{
    // Loaded from the current resource module as a DIB section at its own size, which is the
    // module the fallback test swaps out.
    const HBITMAP hBitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nBitmapID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // An empty buffer when the resource is missing, which the callers' width assertions then
    // reject.
    if (hBitmap == nullptr)
        return {};
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    // The bitmap is copied onto a canvas of its own size so that it comes back in the same form as
    // the painted canvases and compares pixel for pixel.
    kxgui::PixelBuffer px = Paint(bm.bmWidth, bm.bmHeight,
                                  [&](CDC& dc)
                                  {
                                      // A memory DC holds the bitmap as the BitBlt source; the old
                                      // object is selected back before the DC is deleted, so the
                                      // bitmap is free to be deleted after.
                                      HDC hMem = ::CreateCompatibleDC(dc.GetSafeHdc());
                                      HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
                                      ::BitBlt(dc.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, hMem, 0, 0, SRCCOPY);
                                      ::SelectObject(hMem, hOld);
                                      ::DeleteDC(hMem);
                                  });
    ::DeleteObject(hBitmap);
    return px;
}

// Equal only when both sizes and every pixel match.
bool SamePixels(const kxgui::PixelBuffer& a, const kxgui::PixelBuffer& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Installs a plain toolkit paint manager for each test and owns every window a test creates
// through Add, destroying them in TearDown before the paint manager is replaced.
class SkinControls : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body runs if the paint manager cannot be
    // installed.
    void SetUp() override { ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager)); }
    void TearDown() override
    {
        // Windows are destroyed in the order they were added, while the test's paint manager is
        // still in place.
        for (auto& p : m_controls)
            p->DestroyWindow();
        g_PaintManager.InstallPaintManager(nullptr);
    }
    // Creates a visible button of type T as a child of the stage's parent window, owned by the
    // fixture. Its control ID is 100 plus the count of controls including this one, so the first
    // gets 101 and IDs stay distinct within a test.
    template <class T>
    T& AddButton(const char* sText, DWORD dwStyle, int x, int y, int cx = 150, int cy = 20)
    {
        T& button = Add(std::make_unique<T>());
        EXPECT_TRUE(button.Create(sText, WS_VISIBLE | dwStyle, CRect(x, y, x + cx, y + cy), &m_stage.Parent(),
                                  100 + static_cast<UINT>(m_controls.size())));
        // Every button made here gets the same stock font, so the two sides of a face comparison
        // differ only in their drawing.
        button.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        return button;
    }
    // Takes ownership and returns a reference of the concrete type; the reference stays valid as
    // the vector grows because it holds pointers, not the objects.
    template <class T>
    T& Add(std::unique_ptr<T> p)
    {
        T& r = *p;
        m_controls.push_back(std::move(p));
        return r;
    }
    // Paints the button's face, opaque and unmirrored, onto a fresh canvas of its client size,
    // without going through the window's own painting.
    static kxgui::PixelBuffer Face(CExtButton& button)
    {
        CRect rc;
        button.GetClientRect(&rc);
        return Paint(rc.Width(), rc.Height(), [&](CDC& dc) { button.PaintFace(dc, false, false); });
    }

    // A 400 by 300 host with a parent window for the controls, kept for the whole test.
    kxtest::ControlStage m_stage{400, 300, "Skinned controls"};
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

// Image i of the skin at (left, top) of the glyph rectangle, 13 x 13 whatever
// the rectangle's size, magenta left out.
TEST_F(SkinControls, CheckBoxDrawsThePictureOfTheBoxState)
{
    // Each skin number paired with the bitmap it is expected to draw from.
    const struct
    {
        int nSkin;
        UINT nBitmapID;
    } kSkins[] = {{1, IDB_CHECKBOX_SKIN1}, {2, IDB_CHECKBOX_SKIN2}};
    for (const auto& skin : kSkins)
    {
        ScopedSkin scoped(skin.nSkin);
        const kxgui::PixelBuffer strip = SkinBitmapPixels(skin.nBitmapID);
        // Twelve 13-pixel pictures side by side: 12 × 13 = 156 pixels wide.
        ASSERT_EQ(156, strip.width);
        ASSERT_EQ(13, strip.height);
        // States -2 to 13 cover the twelve valid indices 0 to 11 and two out-of-range values on
        // each side.
        for (int nState = -2; nState <= 13; ++nState)
        {
            SCOPED_TRACE("skin " + std::to_string(skin.nSkin) + " state " + std::to_string(nState));
            // Out of range falls back to picture 0; state 12 compares against strip columns 0 to
            // 12, state 5 against columns 65 to 77.
            const int nImage = nState >= 0 && nState < 12 ? nState : 0;
            CSkinCheckBox box;
            bool bDrawn = false;
            // A 30 × 30 glyph rectangle at (5, 7) shows that the picture keeps its 13 × 13 size
            // and sits at the rectangle's top-left corner rather than being stretched or centred.
            const kxgui::PixelBuffer px =
                Paint(40, 40, [&](CDC& dc) { bDrawn = box.DrawBox(dc, CRect(5, 7, 35, 37), nState); });
            EXPECT_TRUE(bDrawn);
            int nWrong = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                {
                    // The picture covers x 5 to 17 and y 7 to 19; every other pixel must still be
                    // the canvas colour.
                    const bool bInside = x >= 5 && x < 18 && y >= 7 && y < 20;
                    COLORREF clrWant = kCanvas;
                    if (bInside)
                    {
                        // Canvas pixel (x, y) maps to strip column nImage × 13 + x − 5 and row y −
                        // 7.
                        const COLORREF clrSkin = strip.At(nImage * 13 + x - 5, y - 7);
                        // Magenta pixels of the skin are transparent, so the canvas must show
                        // through there.
                        clrWant = clrSkin == kMagenta ? kCanvas : clrSkin;
                    }
                    if (px.At(x, y) != clrWant)
                        ++nWrong;
                }
            // Counting mismatches instead of expecting each pixel gives one failure per skin and
            // state instead of hundreds.
            EXPECT_EQ(0, nWrong);
        }
    }
}

// The twelve pictures differ from each other, and the two skins differ.
TEST_F(SkinControls, SkinBitmapsHoldTwelveDistinctPictures)
{
    const kxgui::PixelBuffer skins[2] = {SkinBitmapPixels(IDB_CHECKBOX_SKIN1), SkinBitmapPixels(IDB_CHECKBOX_SKIN2)};
    for (const kxgui::PixelBuffer& strip : skins)
    {
        ASSERT_EQ(156, strip.width);
        // Every pair of the twelve pictures is compared once (i < j); the inner loops stop at the
        // first differing pixel.
        for (int i = 0; i < 12; ++i)
            for (int j = i + 1; j < 12; ++j)
            {
                bool bDiffer = false;
                for (int y = 0; y < 13 && !bDiffer; ++y)
                    for (int x = 0; x < 13 && !bDiffer; ++x)
                        bDiffer = strip.At(i * 13 + x, y) != strip.At(j * 13 + x, y);
                EXPECT_TRUE(bDiffer) << i << " and " << j;
            }
    }
    // The two whole strips must differ as well as the pictures within each.
    EXPECT_FALSE(SamePixels(skins[0], skins[1]));
    // the second skin's corners are transparent
    EXPECT_EQ(kMagenta, skins[1].At(0, 0));
    // The first skin's top-left corner is opaque, so between them the skins cover an opaque and a
    // transparent corner pixel.
    EXPECT_NE(kMagenta, skins[0].At(0, 0));
}

// A strip bitmap becomes one masked image per slice of the given width, as
// high as the strip; anything that cannot make such a list answers false.
TEST_F(SkinControls, MaskedImageListsCutTheStripIntoSlices)
{
    // One row per strip and slice width: whether loading should succeed, how many images result
    // and the width expected of the last one.
    struct Case
    {
        const char* name;
        UINT nBitmapID;
        int cxImage;
        bool bLoaded;
        int nImages;
        int cxExpected;
    };
    // The 156-pixel strip cut at 13 gives 12 images and at 52 gives 3; the other rows must fail
    // for a missing bitmap or a slice width of zero or below.
    const Case cases[] = {
        {"first skin", IDB_CHECKBOX_SKIN1, 13, true, 12, 13},
        {"second skin", IDB_CHECKBOX_SKIN2, 13, true, 12, 13},
        {"wider slices", IDB_CHECKBOX_SKIN1, 52, true, 3, 52},
        {"no such bitmap", 1, 13, false, 0, 0},
        {"slices of no width", IDB_CHECKBOX_SKIN1, 0, false, 0, 0},
        {"slices of negative width", IDB_CHECKBOX_SKIN1, -13, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CImageList images;
        // Uses the current resource module and the default colour and mask flags.
        EXPECT_EQ(c.bLoaded, LoadMaskedImageList(images, c.nBitmapID, kMagenta, c.cxImage));
        if (!c.bLoaded)
        {
            // A failed load must leave the list without a handle rather than half built.
            EXPECT_EQ(nullptr, images.GetSafeHandle());
            continue;
        }
        ASSERT_EQ(c.nImages, images.GetImageCount());
        IMAGEINFO info = {};
        // The last image shows that the slice width holds to the end of the strip.
        ASSERT_TRUE(images.GetImageInfo(c.nImages - 1, &info));
        EXPECT_EQ(c.cxExpected, info.rcImage.right - info.rcImage.left);
        EXPECT_EQ(13, info.rcImage.bottom - info.rcImage.top);
        // Every list that loads carries a mask bitmap made from the magenta pixels.
        EXPECT_NE(nullptr, info.hbmMask);
    }
    // the magenta corners of the second skin's first picture stay transparent
    CImageList images;
    ASSERT_TRUE(LoadMaskedImageList(images, IDB_CHECKBOX_SKIN2, kMagenta, 13));
    // Image 0 is drawn with ILD_NORMAL over the canvas, so masked pixels keep the canvas colour.
    const kxgui::PixelBuffer px =
        Paint(13, 13, [&](CDC& dc) { ImageList_Draw(images.m_hImageList, 0, dc.GetSafeHdc(), 0, 0, ILD_NORMAL); });
    EXPECT_EQ(kCanvas, px.At(0, 0));
    // The centre of the first picture is expected to be opaque, so a blank image fails here.
    EXPECT_NE(kCanvas, px.At(6, 6));
}

// Skin 0 and a missing skin bitmap both leave the square to the toolkit.
TEST_F(SkinControls, CheckBoxFallsBackToTheToolkitBox)
{
    // Three-state auto check boxes, so SetCheck can reach 0, 1 and 2.
    const int kStyle = BS_AUTO3STATE;
    for (int nCheck = 0; nCheck < 3; ++nCheck)
    {
        SCOPED_TRACE(nCheck);
        // A skinned and a toolkit check box side by side, one new pair for each check state, 25
        // pixels apart.
        CSkinCheckBox& skinned = AddButton<CSkinCheckBox>("Box", kStyle, 10, 10 + 25 * nCheck);
        CExtCheckBox& plain = AddButton<CExtCheckBox>("Box", kStyle, 200, 10 + 25 * nCheck);
        skinned.SetCheck(nCheck);
        plain.SetCheck(nCheck);
        {
            ScopedSkin scoped(0);
            // With skin 0 the skinned face must match the toolkit's exactly.
            EXPECT_TRUE(SamePixels(Face(plain), Face(skinned)));
        }
        {
            ScopedSkin scoped(2);
            // With skin 2 the faces differ, which shows the skin is drawn at all before the
            // missing-resource case is tried.
            EXPECT_FALSE(SamePixels(Face(plain), Face(skinned)));
            // a resource module without the skins
            const HINSTANCE hOld = AfxGetResourceHandle();
            // kernel32.dll is a loaded module holding none of the program's bitmaps, so loading a
            // skin from it fails.
            AfxSetResourceHandle(::GetModuleHandleA("kernel32.dll"));
            CSkinCheckBox box;
            bool bDrawn = true;
            Paint(20, 20, [&](CDC& dc) { bDrawn = box.DrawBox(dc, CRect(0, 0, 13, 13), 0); });
            // DrawBox answers false when the picture cannot be loaded.
            EXPECT_FALSE(bDrawn);
            // Captured before the resource handle is restored, since after that the skin would
            // load again.
            const kxgui::PixelBuffer fallback = Face(skinned);
            AfxSetResourceHandle(hOld);
            // After a failed load the face matches the toolkit's, so the ordinary box was drawn in
            // its place.
            EXPECT_TRUE(SamePixels(Face(plain), fallback));
        }
    }
}

// Skin 0 leaves the flat frame square, skins 1 and 2 round its corners, and either way the frame
// style member keeps its value.
TEST_F(SkinControls, GroupBoxIsRoundedWhileASkinIsActive)
{
    CSkinGroupBox box;
    // A flat frame drawn in the button shadow colour gives a known colour to probe.
    box.m_nFrameStyle = CExtGroupBox::STYLE_FLAT;
    const COLORREF clrFrame = g_PaintManager->GetColor(COLOR_BTNSHADOW);
    for (int nSkin : {0, 1, 2})
    {
        SCOPED_TRACE(nSkin);
        ScopedSkin scoped(nSkin);
        // The frame rectangle runs from (10, 10) to (110, 80); its top edge passes through (60,
        // 10).
        const kxgui::PixelBuffer px = Paint(120, 90, [&](CDC& dc) { box.DrawFrame(dc, CRect(10, 10, 110, 80)); });
        EXPECT_EQ(clrFrame, px.At(60, 10));
        // the rounded corner leaves the rectangle's corner pixel alone
        EXPECT_EQ(nSkin == 0 ? clrFrame : kCanvas, px.At(10, 10));
        // The stored style is unchanged after each drawing, rounded or not.
        EXPECT_EQ(CExtGroupBox::STYLE_FLAT, box.m_nFrameStyle);
    }
}

// The frame record of a disabled skinned edit says hovered and enabled, on
// the rectangle shrunk by one pixel.
TEST_F(SkinControls, DisabledEditDrawsItsFrameEnabledAndHovered)
{
    CSkinEdit& edit = Add(std::make_unique<CSkinEdit>());
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "text", WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 34),
                              &m_stage.Parent(), 300));
    // Disabled, so an edit that kept the toolkit's drawing would show the disabled look.
    edit.EnableWindow(FALSE);
    // A toolkit edit, disabled as well, is the comparison case.
    CExtEdit& plain = Add(std::make_unique<CExtEdit>());
    ASSERT_TRUE(plain.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "text", WS_CHILD | WS_VISIBLE, CRect(10, 50, 160, 74),
                               &m_stage.Parent(), 301));
    plain.EnableWindow(FALSE);
    // DrawEditFrame gets the full 150 × 24 rectangle, while the expected record uses (1, 1, 149,
    // 23), one pixel in on each side.
    const CRect rc(0, 0, 150, 24);
    int nDiffering = 0;
    // All four test themes are tried. A theme may draw disabled and enabled frames alike, so for
    // the toolkit edit only the count of differing themes is checked.
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        const kxgui::PixelBuffer want =
            Paint(150, 24,
                  [&](CDC& dc)
                  {
                      // The record built by hand with the flags the skinned edit is expected to
                      // pass, so both paintings go through the same theme call.
                      CExtPaintManager::ControlFrameParams params(&edit, CRect(1, 1, 149, 23), true, true, true, false);
                      g_PaintManager->PaintControlFrame(dc, params);
                  });
        EXPECT_TRUE(SamePixels(want, Paint(150, 24, [&](CDC& dc) { edit.DrawEditFrame(rc, &dc); })));
        if (!SamePixels(want, Paint(150, 24, [&](CDC& dc) { plain.DrawEditFrame(rc, &dc); })))
            ++nDiffering;
    }
    // in some theme a disabled toolkit edit looks different
    EXPECT_GT(nDiffering, 0);
}

// The classic theme draws the skinned combo's frame highlighted, the others
// in theme colour 2004.
TEST_F(SkinControls, ComboFrameStandsOutFromTheTheme)
{
    CSkinComboBox& combo = Add(std::make_unique<CSkinComboBox>());
    ASSERT_TRUE(
        combo.Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 10, 160, 120), &m_stage.Parent(), 310));
    combo.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    CRect rcClient;
    // The client rectangle serves as both the canvas size and the frame rectangle.
    combo.GetClientRect(&rcClient);
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        // Builds the combo frame record by hand; bRestyled applies the skinned combo's change:
        // Hover set in theme 0, frame colour 2004 in every other theme.
        auto record = [&](bool bRestyled)
        {
            return Paint(rcClient.Width(), rcClient.Height(),
                         [&](CDC& dc)
                         {
                             CExtPaintManager::ComboFrameParams params(&combo, rcClient, false, false, true);
                             if (bRestyled && nTheme == 0)
                                 params.Hover = true;
                             else if (bRestyled)
                                 params.FrameColor = g_PaintManager->GetColor(2004, &combo);
                             g_PaintManager->PaintComboFrame(dc, params);
                         });
        };
        const kxgui::PixelBuffer want = record(true);
        EXPECT_TRUE(SamePixels(want, Paint(rcClient.Width(), rcClient.Height(),
                                           [&](CDC& dc) { combo.DrawComboFrame(false, false, &dc); })));
        // Only themes 0 and 2 are expected to look different once restyled; in the others the
        // change may not show in the pixels.
        if (nTheme == 0 || nTheme == 2)
        {
            EXPECT_FALSE(SamePixels(want, record(false)));
        }
    }
}

using kxtest::CPaintingParent;

// A theme that keeps the push-button record instead of drawing it, so the
// button's own fill stays visible.
class CRecordingTheme : public CExtPaintManager
{
public:
    // Keeps the fields of the last push-button record and draws nothing, so the face canvas shows
    // only what the button paints itself.
    void PaintPushButton(CDC&, PushButtonParams& params) override
    {
        ++m_nCalls;
        m_hFont = params.Font;
        m_clrBackground = params.BackgroundColor;
        m_clrTextNormal = params.TextNormalColor;
        m_bRightToLeft = params.ForceRightToLeft;
        m_bWordBreak = params.WordBreak;
        m_bTransparent = params.TransparentBackground;
        m_bSeparateDropDown = params.SeparateDropDown;
        m_bPushed = params.Pushed;
        m_bDropDownPushed = params.DropDownPushed;
    }
    int m_nCalls = 0;
    HFONT m_hFont = nullptr;
    COLORREF m_clrBackground = 0;
    COLORREF m_clrTextNormal = 0;
    // These start as the opposite of what the preview button is expected to pass, so a record that
    // never arrives fails the checks.
    bool m_bRightToLeft = true;
    bool m_bWordBreak = true;
    bool m_bTransparent = true;
    bool m_bSeparateDropDown = false;
    bool m_bPushed = false;
    bool m_bDropDownPushed = false;
};

// Over a parent that paints its children's background the toolkit button
// shows the parent's; the preview button fills with its own colour, else
// theme colour 1000, and hands the theme its font and text colours as they
// are, without background colour, mirroring or word breaks.
TEST_F(SkinControls, PreviewButtonFillsWithItsOwnColour)
{
    // The new theme is handed to InstallPaintManager; the test keeps only a raw pointer for
    // reading the stored record.
    auto* pTheme = new CRecordingTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    // With inherited backgrounds on, the toolkit button shows its parent's background, which the
    // preview button must not.
    g_PaintManager->ThemeOptions.InheritedBackground = true;
    // CPaintingParent paints its children's background in kBackground.
    CPaintingParent& parent = Add(std::make_unique<CPaintingParent>());
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100),
                                &m_stage.Parent(), 320));
    CFont bold;
    // A bold 14-pixel Arial font, to check that the button hands the theme its own font.
    ASSERT_TRUE(bold.CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    // Flat, borderless and without a focus rectangle, so the fill colour at the face centre is all
    // that is left to probe; BS_MULTILINE asks for word breaks, which the record is expected to
    // drop.
    auto makeFlat = [&](CExtButton& button, int y)
    {
        EXPECT_TRUE(button.Create("Play", WS_VISIBLE | BS_PUSHBUTTON | BS_MULTILINE, CRect(10, y, 70, y + 24), &parent,
                                  321 + y));
        button.SetFont(&bold);
        button.SetFlat(true);
        button.SetDrawBorder(false);
        button.SetDrawFocusRect(false);
    };
    CExtButton plain;
    makeFlat(plain, 10);
    // (30, 12) is near the centre of the 60 × 24 face.
    EXPECT_EQ(CPaintingParent::kBackground, Face(plain).At(30, 12));
    CPreviewButton button;
    makeFlat(button, 50);
    // The right-to-left layout would ask for mirroring, which the record must not carry.
    button.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    button.m_clrTextNormal = RGB(1, 2, 3);
    // Without a colour of its own the button fills with theme colour 1000.
    EXPECT_EQ(g_PaintManager->GetColor(1000, &button), Face(button).At(30, 12));
    button.m_clrBackground = RGB(10, 20, 250);
    EXPECT_EQ(RGB(10, 20, 250), Face(button).At(30, 12));
    EXPECT_EQ(static_cast<HFONT>(bold), pTheme->m_hFont);
    // The record's background colour is -1 even though the button now has its own colour.
    EXPECT_EQ(static_cast<COLORREF>(-1), pTheme->m_clrBackground);
    EXPECT_EQ(RGB(1, 2, 3), pTheme->m_clrTextNormal);
    EXPECT_FALSE(pTheme->m_bRightToLeft);
    EXPECT_FALSE(pTheme->m_bWordBreak);
    EXPECT_FALSE(pTheme->m_bTransparent);
    // the transparent flag leaves the background alone
    EXPECT_EQ(kCanvas, Paint(60, 24, [&](CDC& dc) { button.PaintFace(dc, true, true); }).At(30, 12));
    EXPECT_TRUE(pTheme->m_bTransparent);
    // Both buttons live on the test's stack rather than in m_controls, so they are destroyed here
    // while their parent still exists.
    button.DestroyWindow();
    plain.DestroyWindow();
}

// A split button pressed on its arrow part hands the theme a pushed arrow
// part and a face that is not pushed, the preview button as the toolkit's.
TEST_F(SkinControls, PreviewButtonShowsItsArrowPartPressed)
{
    auto* pTheme = new CRecordingTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    CExtButton& plain = AddButton<CExtButton>("Menu", BS_PUSHBUTTON, 10, 10, 120, 24);
    CPreviewButton& preview = AddButton<CPreviewButton>("Menu", BS_PUSHBUTTON, 10, 50, 120, 24);
    // Both buttons go through the same steps, so any difference in the record comes from the
    // preview button.
    for (CExtButton* pButton : {&plain, static_cast<CExtButton*>(&preview)})
    {
        SCOPED_TRACE(pButton == &plain ? "toolkit button" : "preview button");
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        popup.AppendMenu(MF_STRING, 0x7A40, "First");
        ASSERT_TRUE(pButton->m_menu.CreateMenu());
        pButton->m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "Menu");
        // The split-arrow state gives the button a separate arrow rectangle, checked below to be
        // non-empty.
        pButton->m_bState |= CExtButton::STATE_SPLIT_ARROW;
        CRect rcMain, rcArrow;
        pButton->GetButtonRects(rcMain, rcArrow);
        ASSERT_FALSE(rcArrow.IsRectEmpty());

        // pressed on the face, the face is pushed; on the arrow part, only
        // the arrow part is; each let go away from the button, so no click
        const struct
        {
            CPoint point;
            bool bFacePushed;
        } presses[] = {{rcMain.CenterPoint(), true}, {rcArrow.CenterPoint(), false}};
        for (const auto& press : presses)
        {
            // Presses and holds at the point, then lets the messages run so the button takes on
            // its pressed state.
            kxgui::InputScript().MoveTo(pButton->m_hWnd, press.point).ButtonDown().Send();
            kxgui::PumpUntilIdle();
            // The face is painted only to fill the recording theme's fields.
            Face(*pButton);
            EXPECT_TRUE(pTheme->m_bSeparateDropDown);
            EXPECT_EQ(pTheme->m_bPushed, press.bFacePushed);
            EXPECT_EQ(pTheme->m_bDropDownPushed, !press.bFacePushed);
            // Released over the stage's parent at (300, 250), outside both buttons.
            kxgui::InputScript().MoveTo(m_stage.Parent().m_hWnd, CPoint(300, 250)).ButtonUp().Send();
            kxgui::PumpUntilIdle();
        }
    }
}

// DECLARE_DYNCREATE lets the runtime class make a CSkinEdit by itself; the object is deleted
// through CObject's virtual destructor.
TEST_F(SkinControls, EditIsCreatableByItsClassName)
{
    const CRuntimeClass* pClass = RUNTIME_CLASS(CSkinEdit);
    EXPECT_STREQ("CSkinEdit", pClass->m_lpszClassName);
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(nullptr, pObject);
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CExtEdit)));
}

} // namespace

namespace
{

// The theme the main frame pairs with each skin: classic with none, XP with
// the first, Office 2003 and Studio 2005 with the second.
class SkinControlsGallery : public SkinControls, public ::testing::WithParamInterface<int>
{
};

// Builds a screen of every skinned control in each theme, saves a screenshot as an artifact, and
// checks the skin frame colour against whether a skin is active.
TEST_P(SkinControlsGallery, EveryControlInTheTheme)
{
    const int nTheme = GetParam();
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
    // Theme 0 runs without a skin, theme 1 with skin 1, themes 2 and 3 with skin 2.
    ScopedSkin scoped(nTheme == 0 ? 0 : nTheme == 1 ? 1 : 2);
    CWnd& parent = m_stage.Parent();
    const HFONT hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    CSkinGroupBox& group = Add(std::make_unique<CSkinGroupBox>());
    ASSERT_TRUE(group.Create("Check boxes", WS_VISIBLE | BS_GROUPBOX, CRect(5, 5, 395, 100), &parent, 200));
    group.SetFont(CFont::FromHandle(hFont));
    const char* kNames[3] = {"Unchecked", "Checked", "Indeterminate"};
    // Three check states, each enabled in the left column and disabled in the right, 190 pixels
    // apart.
    for (int nCheck = 0; nCheck < 3; ++nCheck)
        for (int nDisabled = 0; nDisabled < 2; ++nDisabled)
        {
            CSkinCheckBox& box =
                AddButton<CSkinCheckBox>(kNames[nCheck], BS_AUTO3STATE, 15 + 190 * nDisabled, 22 + 24 * nCheck, 170);
            box.SetCheck(nCheck);
            box.EnableWindow(nDisabled == 0);
        }
    // An enabled and a disabled edit and combo box in the same two columns.
    for (int nDisabled = 0; nDisabled < 2; ++nDisabled)
    {
        CSkinEdit& edit = Add(std::make_unique<CSkinEdit>());
        ASSERT_TRUE(edit.CreateEx(
            WS_EX_CLIENTEDGE, "EDIT", nDisabled ? "Disabled edit" : "Edit", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
            CRect(15 + 190 * nDisabled, 110, 185 + 190 * nDisabled, 134), &parent, 210 + nDisabled));
        edit.SetFont(CFont::FromHandle(hFont));
        edit.EnableWindow(nDisabled == 0);
        CSkinComboBox& combo = Add(std::make_unique<CSkinComboBox>());
        ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                                 CRect(15 + 190 * nDisabled, 145, 185 + 190 * nDisabled, 245), &parent,
                                 220 + nDisabled));
        combo.SetFont(CFont::FromHandle(hFont));
        combo.AddString(nDisabled ? "Disabled combo" : "Combo box");
        combo.SetCurSel(0);
        combo.EnableWindow(nDisabled == 0);
    }
    // One preview button with the theme's fill and one with its own colour.
    AddButton<CPreviewButton>("Preview", BS_PUSHBUTTON, 15, 185, 80, 24);
    CPreviewButton& coloured = AddButton<CPreviewButton>("Own colour", BS_PUSHBUTTON, 105, 185, 80, 24);
    coloured.m_clrBackground = RGB(40, 60, 120);
    // The host is activated and every child is erased and redrawn, frames included, before the
    // capture, so the screenshot holds fresh paint.
    kxgui::Activate(m_stage.Host());
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    m_stage.Pump();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_stage.Host());
    ASSERT_FALSE(shot.IsEmpty());
    // The file name carries the theme name, one picture per theme.
    kxgui::SaveArtifact(shot, std::string("skin_controls_") + ExtTestThemeName(nTheme) + ".png");
    // the skins' dark-blue box frames show exactly while a skin is active
    const int nSkinFrame = shot.CountColor(RGB(16, 40, 110), RECT{0, 0, shot.width, shot.height});
    // Reads the global set by ScopedSkin above, which is still in scope.
    if (g_nCheckBoxSkin == 0)
        EXPECT_EQ(0, nSkinFrame);
    else
        EXPECT_GT(nSkinFrame, 3 * 13 * 4 - 16);
}

// Theme indices 0 to 3, each run named after ExtTestThemeName of its theme.
INSTANTIATE_TEST_SUITE_P(Themes, SkinControlsGallery, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(ExtTestThemeName(info.param)); });

} // namespace
