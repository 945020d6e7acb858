// The colour picker control on a host window: change notifications of clicks
// and drags, the buttons that do nothing, the mode names, the cube's handles
// and faces, the strips of the panel modes, tiny controls, and pictures of
// every mode.
#include "uitoolkit/controls/ExtColorCtrl.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/toolkit/ExtCapturingSink.h"
#include "uitoolkit/core/ExtColorMath.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace color_ctrl_test
{

struct Change
{
    HWND hWnd;
    COLORREF clrRef, clrCurrent, clrPrev;
};

std::vector<Change> g_changes;

LRESULT CALLBACK HostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CExtColorCtrl::g_nMsgColorChanged)
    {
        const COLORREF* pColors = reinterpret_cast<const COLORREF*>(lParam);
        g_changes.push_back(Change{reinterpret_cast<HWND>(wParam), pColors[0], pColors[1], pColors[2]});
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

// A host window with picker controls subclassed over plain child windows,
// as a dialog's items are.
class ColorCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override { g_changes.clear(); }
    void TearDown() override
    {
        for (auto& pCtrl : m_ctrls)
            pCtrl->DestroyWindow();
        m_ctrls.clear();
        if (m_hHost != nullptr)
            ::DestroyWindow(m_hHost);
        kxgui::PumpUntilIdle();
    }

    void Host(int cx, int cy) { m_hHost = kxgui::CreateTestWindow(cx, cy, "Colour picker", &HostProc); }

    template <class TCtrl = CExtColorCtrl>
    TCtrl& Add(int nMode, int x, int y, int cx, int cy)
    {
        HWND hWnd = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOTIFY, x, y, cx, cy, m_hHost,
                                      nullptr, ::GetModuleHandleA(nullptr), nullptr);
        auto pCtrl = std::make_unique<TCtrl>(nMode);
        TCtrl& ctrl = *pCtrl;
        m_ctrls.push_back(std::move(pCtrl));
        EXPECT_TRUE(ctrl.SubclassWindow(hWnd));
        return ctrl;
    }

    static void Send(CExtColorCtrl& ctrl, UINT message, POINT pt, UINT nFlags = 0)
    {
        ctrl.SendMessage(message, nFlags, MAKELPARAM(pt.x, pt.y));
    }
    static void Drag(CExtColorCtrl& ctrl, POINT from, POINT to, UINT nFlags = 0)
    {
        Send(ctrl, WM_LBUTTONDOWN, from, MK_LBUTTON | nFlags);
        Send(ctrl, WM_MOUSEMOVE, to, MK_LBUTTON | nFlags);
        Send(ctrl, WM_LBUTTONUP, to, nFlags);
    }
    static POINT CellCentre(const CExtColorCtrl& ctrl, int n)
    {
        const CExtColorCtrl::cell_t& cell = ctrl.m_cellBased.m_arrCells[n];
        return POINT{cell.m_pts[1].x, (cell.m_pts[1].y + cell.m_pts[4].y) / 2};
    }

    HWND m_hHost = nullptr;
    std::vector<std::unique_ptr<CExtColorCtrl>> m_ctrls;
};

TEST_F(ColorCtrlTest, DragNotifiesEachChangeWithThePreviousColor)
{
    Host(160, 160);
    CExtColorCtrl& ctrl = Add(0, 0, 0, 160, 160);
    const COLORREF clrA = ctrl.m_cellBased.m_arrCells[3].m_clr, clrB = ctrl.m_cellBased.m_arrCells[40].m_clr;
    const COLORREF clrC = ctrl.m_cellBased.m_arrCells[130].m_clr;
    Send(ctrl, WM_LBUTTONDOWN, CellCentre(ctrl, 3), MK_LBUTTON);
    EXPECT_TRUE(ctrl.m_bTracking);
    EXPECT_EQ(CExtMouseCaptureSink::GetCapture(), ctrl.m_hWnd);
    Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 40), MK_LBUTTON);
    Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 40), MK_LBUTTON); // no change, no message
    Send(ctrl, WM_MOUSEMOVE, POINT{1, 1}, MK_LBUTTON);          // between cells
    Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 130), MK_LBUTTON);
    Send(ctrl, WM_LBUTTONUP, CellCentre(ctrl, 130));
    EXPECT_FALSE(ctrl.m_bTracking);
    EXPECT_EQ(CExtMouseCaptureSink::GetCapture(), nullptr);
    ASSERT_EQ(g_changes.size(), 3u);
    const COLORREF expected[3][2] = {{clrA, RGB(255, 255, 255)}, {clrB, clrA}, {clrC, clrB}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_changes[i].hWnd, ctrl.m_hWnd);
        EXPECT_EQ(g_changes[i].clrCurrent, expected[i][0]) << i;
        EXPECT_EQ(g_changes[i].clrPrev, expected[i][1]) << i;
        EXPECT_EQ(g_changes[i].clrRef, RGB(255, 255, 255));
    }
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, clrC);
}

TEST_F(ColorCtrlTest, ClicksWithoutChangeAndOtherButtonsSendNothing)
{
    Host(160, 160);
    CExtColorCtrl& ctrl = Add(0, 0, 0, 160, 160);
    const POINT ptA = CellCentre(ctrl, 10);
    ctrl.SetColor(ctrl.m_cellBased.m_arrCells[10].m_clr, true);
    ASSERT_EQ(g_changes.size(), 1u);
    g_changes.clear();
    ctrl.SetColor(ctrl.m_colors.m_clrCurrent, true); // the same colour: nothing
    Drag(ctrl, ptA, ptA);
    EXPECT_TRUE(g_changes.empty());
    const COLORREF clr = ctrl.m_colors.m_clrCurrent;
    for (UINT message : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK,
                         WM_LBUTTONDBLCLK})
    {
        Send(ctrl, message, CellCentre(ctrl, 50));
        Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 60), MK_LBUTTON);
        EXPECT_FALSE(ctrl.m_bTracking) << message;
    }
    EXPECT_TRUE(g_changes.empty());
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, clr);
}

TEST_F(ColorCtrlTest, KeyDownEndsTheDrag)
{
    Host(160, 160);
    CExtColorCtrl& ctrl = Add(0, 0, 0, 160, 160);
    Send(ctrl, WM_LBUTTONDOWN, CellCentre(ctrl, 3), MK_LBUTTON);
    ctrl.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(ctrl.m_bTracking);
    g_changes.clear();
    Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 40), MK_LBUTTON);
    EXPECT_TRUE(g_changes.empty());
}

TEST_F(ColorCtrlTest, LosingTheCaptureEndsTheDrag)
{
    Host(160, 160);
    CExtColorCtrl& ctrl = Add(0, 0, 0, 160, 160);
    Send(ctrl, WM_LBUTTONDOWN, CellCentre(ctrl, 3), MK_LBUTTON);
    ASSERT_EQ(CExtMouseCaptureSink::GetCapture(), ctrl.m_hWnd);
    ::SetCapture(m_hHost);
    ::ReleaseCapture();
    EXPECT_FALSE(ctrl.m_bTracking);
    // the pointer passing over the control with no button held picks nothing
    g_changes.clear();
    const COLORREF clr = ctrl.m_colors.m_clrCurrent;
    Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 40));
    EXPECT_TRUE(g_changes.empty());
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, clr);
    // the next press picks again, even one that finds the capture still held
    Send(ctrl, WM_LBUTTONDOWN, CellCentre(ctrl, 40), MK_LBUTTON);
    Send(ctrl, WM_LBUTTONDOWN, CellCentre(ctrl, 40), MK_LBUTTON);
    EXPECT_TRUE(ctrl.m_bTracking);
    Send(ctrl, WM_MOUSEMOVE, CellCentre(ctrl, 50), MK_LBUTTON);
    Send(ctrl, WM_LBUTTONUP, CellCentre(ctrl, 50));
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, ctrl.m_cellBased.m_arrCells[50].m_clr);
}

TEST(ExtColorCtrl, ModeNames)
{
    EXPECT_EQ(CExtColorCtrl::GetModeName(0), CString(" basic colors"));
    EXPECT_EQ(CExtColorCtrl::GetModeName(14), CString(" yellow axis"));
    EXPECT_TRUE(CExtColorCtrl::GetModeName(15).IsEmpty());
    EXPECT_TRUE(CExtColorCtrl::GetModeName(-1).IsEmpty());
}

TEST_F(ColorCtrlTest, ModeChangeKeepsTheColorAndCatchesUp)
{
    Host(150, 150);
    CExtColorCtrl& ctrl = Add(5, 0, 0, 150, 150);
    ctrl.SetColor(RGB(10, 20, 30), false);
    ctrl.ResetAllModes();
    ctrl.m_nMode = 4;
    ctrl.RecalcLayout(false);
    EXPECT_EQ(ctrl.m_rgbCube.m_clr, RGB(10, 20, 30));
    // a mode left behind is brought up to date at the next button-down
    ctrl.m_nMode = 5;
    ctrl.SetColor(RGB(40, 50, 60), false);
    ctrl.m_nMode = 4;
    Send(ctrl, WM_LBUTTONDOWN, POINT{1, 1}, MK_LBUTTON);
    Send(ctrl, WM_LBUTTONUP, POINT{1, 1});
    EXPECT_EQ(ctrl.m_rgbCube.m_clr, RGB(40, 50, 60));
    EXPECT_TRUE(g_changes.empty());
}

TEST_F(ColorCtrlTest, HitTestsTakeTheFirstRegionHoldingThePoint)
{
    Host(200, 200);
    CExtColorCtrl& honeycomb = Add(0, 0, 0, 200, 200);
    for (int i = 0; i < CExtColorPickerCells::HONEYCOMB_CELLS; ++i)
    {
        const POINT c = CellCentre(honeycomb, i);
        EXPECT_EQ(honeycomb.m_cellBased.HitTestCells(c.x, c.y), i) << i;
    }
    EXPECT_EQ(honeycomb.m_cellBased.HitTestCells(0, 0), -1); // beside every cell
    // a hexagon's region holds its left and top edges, not its right one
    const CExtColorCtrl::cell_t& cell = honeycomb.m_cellBased.m_arrCells[0];
    EXPECT_EQ(
        honeycomb.m_cellBased.HitTestCells(cell.m_pts[0].x, cell.m_pts[1].y + (cell.m_pts[4].y - cell.m_pts[1].y) / 2),
        0);
    EXPECT_NE(
        honeycomb.m_cellBased.HitTestCells(cell.m_pts[2].x, cell.m_pts[1].y + (cell.m_pts[4].y - cell.m_pts[1].y) / 2),
        0);

    CExtColorCtrl& mixer = Add(5, 0, 0, 200, 200);
    EXPECT_EQ(mixer.m_rgbMixer.HitTestCells(80, 10), 256);
    EXPECT_EQ(mixer.m_rgbMixer.HitTestCells(65, 50), -1); // between columns

    CExtColorCtrl& diff = Add(CExtColorCtrl::MODE_DIFF, 0, 0, 60, 41);
    EXPECT_EQ(diff.m_diff.HitTestCells(59, 19), 0);
    EXPECT_EQ(diff.m_diff.HitTestCells(0, 20), 1);
    EXPECT_EQ(diff.m_diff.HitTestCells(60, 20), -1); // right edge
    EXPECT_EQ(diff.m_diff.HitTestCells(0, 40), -1);  // bottom edge

    CExtColorCtrl& cube = Add(4, 0, 0, 150, 150);
    EXPECT_EQ(cube.m_rgbCube.HitTestFaces(30, 60), CExtColorCubeGeometry::FACE_FIRST_SECOND);
    EXPECT_EQ(cube.m_rgbCube.HitTestFaces(120, 60), CExtColorCubeGeometry::FACE_FIRST_THIRD);
    EXPECT_EQ(cube.m_rgbCube.HitTestFaces(75, 110), CExtColorCubeGeometry::FACE_SECOND_THIRD);
    EXPECT_EQ(cube.m_rgbCube.HitTestFaces(6, 6), -1);
}

TEST_F(ColorCtrlTest, RgbMixerReplacesOneChannel)
{
    Host(150, 150);
    CExtColorCtrl& ctrl = Add(5, 0, 0, 150, 150);
    ctrl.SetColor(RGB(10, 20, 30), false);
    // rows overlap in a control under 532 pixels: the first cell hit counts
    const POINT pt{ctrl.m_rgbMixer.m_arrCells[256 + 200].m_rect.left + 1, 110};
    const int n = ctrl.m_rgbMixer.HitTestCells(pt.x, pt.y);
    ASSERT_GE(n, 256 + 190);
    ASSERT_LT(n, 256 + 210);
    Drag(ctrl, pt, pt);
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, RGB(10, n - 256, 30));
}

TEST_F(ColorCtrlTest, CubeHandlesAndFaces)
{
    Host(150, 150);
    CExtColorCtrl& ctrl = Add(4, 0, 0, 150, 150);
    const CExtColorCubeGeometry& g = ctrl.m_rgbCube.m_geom;
    ASSERT_EQ(g.Width(), 140);
    ctrl.SetColor(RGB(0, 0, 200), false);
    // the first handle dragged above A clamps to 255
    Send(ctrl, WM_LBUTTONDOWN, g.m_ptFirst, MK_LBUTTON);
    Send(ctrl, WM_MOUSEMOVE, POINT{g.m_ptFirst.x, -40}, MK_LBUTTON);
    Send(ctrl, WM_LBUTTONUP, POINT{g.m_ptFirst.x, -40});
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, RGB(255, 0, 200));
    ASSERT_EQ(g_changes.size(), 1u);
    EXPECT_EQ(g_changes[0].clrPrev, RGB(0, 0, 200));
    // Ctrl on the red-green face keeps the blue
    Drag(ctrl, POINT{30, 60}, POINT{30, 60}, MK_CONTROL);
    EXPECT_EQ(GetBValue(ctrl.m_colors.m_clrCurrent), 200);
    EXPECT_NE(GetGValue(ctrl.m_colors.m_clrCurrent), 0);
    // without Ctrl the face's own colour, blue 0
    Drag(ctrl, POINT{30, 60}, POINT{30, 60});
    EXPECT_EQ(GetBValue(ctrl.m_colors.m_clrCurrent), 0);
}

// A cube drawn before any layout places its handles when it renders its
// faces, so the first paint shows them on the axes, not in the corner.
TEST_F(ColorCtrlTest, CubeRenderedAtItsFirstPaintPlacesItsHandles)
{
    Host(60, 60);
    CClientDC dcScreen(CWnd::FromHandle(m_hHost));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&dcScreen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dcScreen, 50, 50));
    CBitmap* pOld = dc.SelectObject(&bmp);
    const auto check = [&dc](auto& cube, COLORREF clrFirstFull, const char* pszCube)
    {
        // the first component full, the others 0
        cube.SetColor(clrFirstFull);
        cube.Draw(&dc, nullptr);
        const CExtColorCubeGeometry& g = cube.m_geom;
        ASSERT_GT(g.Height(), 0) << pszCube;
        EXPECT_EQ(g.m_ptFirst.x, g.m_ptO.x) << pszCube;
        EXPECT_EQ(g.m_ptFirst.y, g.m_ptA.y) << pszCube;
        EXPECT_EQ(g.m_ptSecond.x, g.m_ptO.x) << pszCube;
        EXPECT_EQ(g.m_ptSecond.y, g.m_ptO.y) << pszCube;
        cube.Reset();
    };
    CExtColorCtrl::rgb_cube_data_t rgb;
    check(rgb, RGB(255, 0, 0), "rgb");
    CExtColorCtrl::cmy_cube_data_t cmy;
    check(cmy, RGB(0, 255, 255), "cmy");
    dc.SelectObject(pOld);
}

// A memory context over an 8-bit DIB section whose colour table is the
// colour cube of six levels a channel, as a 256-colour screen offers.
class CEightBitTarget
{
public:
    CEightBitTarget(int cx, int cy)
    {
        struct
        {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info = {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = cx;
        info.header.biHeight = -cy;
        info.header.biPlanes = 1;
        info.header.biBitCount = 8;
        info.header.biCompression = BI_RGB;
        info.header.biClrUsed = 216;
        for (int i = 0; i < 216; ++i)
            info.colors[i] = RGBQUAD{BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
        void* pBits = nullptr;
        m_hBitmap =
            ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pBits, nullptr, 0);
        dc.Attach(::CreateCompatibleDC(nullptr));
        m_hOld = ::SelectObject(dc.GetSafeHdc(), m_hBitmap);
        dc.PatBlt(0, 0, cx, cy, WHITENESS);
    }
    ~CEightBitTarget()
    {
        ::SelectObject(dc.GetSafeHdc(), m_hOld);
        ::DeleteObject(m_hBitmap);
    }
    CEightBitTarget(const CEightBitTarget&) = delete;
    CEightBitTarget& operator=(const CEightBitTarget&) = delete;

    CDC dc;

private:
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

// On a palette screen the cube's faces are 4 by 4 dots, each filled with a
// solid brush of its colour: a colour the palette lacks shows as the
// brush's pattern, not as the one nearest colour.
TEST_F(ColorCtrlTest, CubeDotsOnAPaletteScreenAreFilledWithSolidBrushes)
{
    struct ScreenDepth
    {
        ScreenDepth() { ExtTestHooks().nScreenBitsPerPixel = 8; }
        ~ScreenDepth() { ExtTestHooks().nScreenBitsPerPixel = 0; }
    } depth;
    CEightBitTarget target(150, 150);
    CExtColorCtrl::rgb_cube_data_t cube;
    cube.Layout(&target.dc, nullptr, 150, 150, false);
    CDC* pCache = cube.m_cache.GetDC();
    ASSERT_NE(pCache, nullptr);
    const CExtColorCubeGeometry& g = cube.m_geom;
    ASSERT_EQ(g.Height(), 140);

    // the last row of the second-third face: its dots move left as j grows,
    // so the right-hand column of this one is painted by no later dot
    const int n = g.FaceSteps();
    POINT pt;
    int nFirst, nSecond, nThird;
    g.FaceDot(CExtColorCubeGeometry::FACE_SECOND_THIRD, n, n / 2, &pt, &nFirst, &nSecond, &nThird);
    EXPECT_EQ(nFirst, 0);
    EXPECT_NEAR(nSecond, 128, 1);
    EXPECT_EQ(nThird, 255);

    CEightBitTarget like(g.Width(), g.Height());
    CBrush brush;
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(nFirst, nSecond, nThird)));
    const CRect dot(pt.x - 2, pt.y - 2, pt.x + 2, pt.y + 2);
    like.dc.FillRect(&dot, &brush);
    for (int y = dot.top; y < dot.bottom; ++y)
        EXPECT_EQ(pCache->GetPixel(pt.x + 1, y), like.dc.GetPixel(pt.x + 1, y)) << "row " << y;

    kxgui::DibCanvas picture(g.Width(), g.Height());
    ::BitBlt(picture.Dc(), 0, 0, g.Width(), g.Height(), pCache->GetSafeHdc(), 0, 0, SRCCOPY);
    kxgui::SaveArtifact(picture.Pixels(), "color_cube_8bit.png");
}

// The grey mixer's cells give their colour as the honeycomb's do, so hue,
// saturation and lightness follow; the RGB mixer only replaces a channel of
// the colour and leaves them as they were.
TEST_F(ColorCtrlTest, GreyMixerPicksLikeTheHoneycombAndTheRgbMixerDirectly)
{
    // tall enough that the rows do not overlap
    Host(420, 620);
    CExtColorCtrl& grey = Add(6, 0, 0, 200, 600);
    CExtColorCtrl& rgb = Add(5, 210, 0, 200, 600);
    grey.SetColor(RGB(255, 0, 0), false);
    rgb.SetColor(RGB(255, 0, 0), false);
    const RECT& rcGrey = grey.m_grayscaleMixer.m_arrCells[128].m_rect;
    Drag(grey, POINT{rcGrey.left + 1, rcGrey.top}, POINT{rcGrey.left + 1, rcGrey.top});
    EXPECT_EQ(grey.m_colors.m_clrCurrent, RGB(128, 128, 128));
    EXPECT_DOUBLE_EQ(grey.m_grayscaleMixer.m_fS, 0.0);
    EXPECT_NEAR(grey.m_grayscaleMixer.m_fL, 128.0 / 255.0, 1e-9);
    const RECT& rcGreen = rgb.m_rgbMixer.m_arrCells[256 + 64].m_rect;
    const double fH = rgb.m_rgbMixer.m_fH, fL = rgb.m_rgbMixer.m_fL, fS = rgb.m_rgbMixer.m_fS;
    Drag(rgb, POINT{rcGreen.left + 1, rcGreen.top}, POINT{rcGreen.left + 1, rcGreen.top});
    EXPECT_EQ(rgb.m_colors.m_clrCurrent, RGB(255, 64, 0));
    EXPECT_EQ(rgb.m_rgbMixer.m_fH, fH);
    EXPECT_EQ(rgb.m_rgbMixer.m_fL, fL);
    EXPECT_EQ(rgb.m_rgbMixer.m_fS, fS);
}

TEST_F(ColorCtrlTest, CubeAndPanelModesReadTheirMarginsAndStripHeight)
{
    Host(420, 220);
    CExtColorCtrl& cube = Add(4, 0, 0, 150, 150);
    CExtColorCubeGeometry& g = cube.m_rgbCube.m_geom;
    EXPECT_EQ(CRect(g.m_rcCube), CRect(5, 5, 145, 145));
    // 130 is no multiple of 4: trimmed by 3
    g.m_nMargin = 10;
    cube.RecalcLayout(false);
    EXPECT_EQ(CRect(g.m_rcCube), CRect(10, 10, 137, 137));

    CExtColorCtrl& mixer = Add(1, 200, 0, 200, 200);
    CExtColorPanelGeometry& p = mixer.m_hslPanel.m_geom;
    EXPECT_EQ(CSize(p.m_nPanelWidth, p.m_nPanelHeight), CSize(192, 168));
    EXPECT_EQ(CSize(p.m_nStripWidth, p.m_nStripHeight), CSize(192, 20));
    p.m_nStripHeightSetting = 30;
    mixer.RecalcLayout(false);
    EXPECT_EQ(CSize(p.m_nPanelWidth, p.m_nPanelHeight), CSize(192, 158));
    EXPECT_EQ(CSize(p.m_nStripWidth, p.m_nStripHeight), CSize(192, 30));
    // just below the shorter panel the press picks lightness, not hue
    mixer.SetColor(RGB(200, 0, 0), false);
    const double fHue = mixer.m_hslPanel.m_fH;
    Drag(mixer, POINT{4 + 96, 158 + 9}, POINT{4 + 96, 158 + 9});
    EXPECT_EQ(mixer.m_hslPanel.m_fL, 0.5);
    EXPECT_EQ(mixer.m_hslPanel.m_fH, fHue);
}

TEST_F(ColorCtrlTest, PanelStripsReachTheFarEnd)
{
    Host(300, 100);
    CExtColorCtrl& mixer = Add(1, 0, 0, 100, 100);
    CExtColorCtrl& axis = Add(9, 100, 0, 100, 100);
    CExtColorCtrl& roller = Add(3, 200, 0, 100, 100);
    const int yStrip = 100 - 4 - 10; // inside the strip
    mixer.SetColor(RGB(200, 0, 0), false);
    Drag(mixer, POINT{50, yStrip}, POINT{500, yStrip});
    EXPECT_EQ(mixer.m_hslPanel.m_fL, 1.0);
    EXPECT_EQ(mixer.m_colors.m_clrCurrent, RGB(255, 255, 255));
    axis.SetColor(RGB(0, 7, 9), false);
    Drag(axis, POINT{50, yStrip}, POINT{96, yStrip});
    EXPECT_EQ(axis.m_colors.m_clrCurrent, RGB(255, 7, 9));

    // the roller: below the wheel it picks lightness, beside it nothing
    roller.SetColor(RGB(0, 0, 255), false);
    g_changes.clear();
    Drag(roller, POINT{2, 10}, POINT{2, 10});
    EXPECT_TRUE(g_changes.empty());
    Drag(roller, POINT{4, yStrip}, POINT{4, yStrip});
    EXPECT_EQ(roller.m_hslRoller.m_fL, 0.0);
    EXPECT_EQ(roller.m_colors.m_clrCurrent, RGB(0, 0, 0));
}

TEST_F(ColorCtrlTest, PanelModesFollowEverySizeAndPaintOnlyTheirStrip)
{
    Host(220, 220);
    CExtColorCtrl& ctrl = Add(1, 0, 0, 200, 200);
    const CExtColorPanelGeometry& g = ctrl.m_hslPanel.m_geom;
    EXPECT_EQ(g.m_nPanelWidth, 192);
    EXPECT_EQ(g.m_nPanelHeight, 168);
    EXPECT_EQ(g.m_nStripHeight, 20);
    // smaller by exactly the margins: the inner size stored before equals
    // the new client size, and still the pictures follow
    ctrl.SetWindowPos(nullptr, 0, 0, 192, 188, SWP_NOMOVE | SWP_NOZORDER);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(g.m_nPanelWidth, 184);
    EXPECT_EQ(g.m_nPanelHeight, 156);
    // below the strip (and the frame of its marker) only the control's
    // background shows
    ::RedrawWindow(ctrl.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(ctrl.m_hWnd);
    kxgui::SaveArtifact(shot, "color_ctrl_mixer_resized.png");
    const COLORREF clrFace = g_PaintManager->GetColor(CExtPaintManager::TC_FACE_NORMAL, &ctrl);
    const int yStripEnd = g.StripTop() + g.m_nStripHeight;
    ASSERT_EQ(yStripEnd, 184);
    EXPECT_EQ(shot.CountColor(clrFace, {4, yStripEnd + 1, 188, 188}), 184 * 3);
}

TEST_F(ColorCtrlTest, HslMixerCtrlKeepsTheHue)
{
    Host(100, 100);
    CExtColorCtrl& ctrl = Add(1, 0, 0, 100, 100);
    Drag(ctrl, POINT{30, 20}, POINT{30, 20});
    const double fHue = ctrl.m_hslPanel.m_fH;
    Send(ctrl, WM_LBUTTONDOWN, POINT{70, 30}, MK_LBUTTON | MK_CONTROL);
    Send(ctrl, WM_MOUSEMOVE, POINT{80, 40}, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(ctrl.m_hslPanel.m_fH, fHue);
    EXPECT_EQ(ctrl.m_hslPanel.m_nMarkerY, 36);
    Send(ctrl, WM_LBUTTONUP, POINT{80, 40});
    // Shift keeps the saturation of the last pick and lets the hue move
    const double fSaturation = ctrl.m_hslPanel.m_fS;
    Send(ctrl, WM_LBUTTONDOWN, POINT{20, 10}, MK_LBUTTON | MK_SHIFT);
    Send(ctrl, WM_MOUSEMOVE, POINT{60, 50}, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(ctrl.m_hslPanel.m_fS, fSaturation);
    EXPECT_EQ(ctrl.m_hslPanel.m_fH, 56.0 / ctrl.m_hslPanel.m_geom.m_nPanelWidth);
    EXPECT_EQ(ctrl.m_hslPanel.m_nMarkerY, 36);
    Send(ctrl, WM_LBUTTONUP, POINT{60, 50});
}

// At 200 by 200 the wheel has radius 82 about (96, 84) in the panel, the
// grab region reaches 18 further, and the strip begins below y = 176.
TEST_F(ColorCtrlTest, RollerClicksByRegion)
{
    Host(200, 200);
    CExtColorCtrl& ctrl = Add(3, 0, 0, 200, 200);
    const CExtColorCtrl::hsl_roller_data_t& roller = ctrl.m_hslRoller;
    ASSERT_EQ(roller.m_nRadius, 82);
    ctrl.SetColor(RGB(200, 0, 0), false);
    // beside the wheel and above the strip: nothing
    Drag(ctrl, POINT{6, 6}, POINT{6, 6});
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, RGB(200, 0, 0));
    EXPECT_TRUE(g_changes.empty());
    // outside the grab region but below the panel: lightness
    Drag(ctrl, POINT{8, 190}, POINT{8, 190});
    EXPECT_EQ(roller.m_fL, 4.0 / 192);
    EXPECT_EQ(ctrl.m_colors.m_clrCurrent, CExtColorMath::HlsToRgb(0.0, 4.0 / 192, 1.0));
    // in the grab region beyond the wheel: full saturation, the hue of the
    // direction, and the lightness as it was
    Drag(ctrl, POINT{4 + 96 + 90, 4 + 84}, POINT{4 + 96 + 90, 4 + 84});
    EXPECT_EQ(roller.m_fH, 0.5);
    EXPECT_EQ(roller.m_fS, 1.0);
    EXPECT_EQ(roller.m_fL, 4.0 / 192);
}

TEST_F(ColorCtrlTest, TinyControlsPaintAndPickSafely)
{
    Host(40, 40);
    for (int size : {1, 10})
        for (int nMode = 0; nMode < CExtColorCtrl::MODE_COUNT; ++nMode)
        {
            CExtColorCtrl& ctrl = Add(nMode, 0, 0, size, size);
            ctrl.SetColor(RGB(90, 80, 70), false);
            Drag(ctrl, POINT{size / 2, size / 2}, POINT{size, size});
            Drag(ctrl, POINT{0, 0}, POINT{-5, 30});
            ::RedrawWindow(ctrl.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            // a cube under 2 pixels has no picture; panel pictures are at least 1 by 1
            EXPECT_EQ(ctrl.m_rgbCube.m_cache.GetDC(), nullptr);
            EXPECT_EQ(ctrl.m_cmyCube.m_cache.GetDC(), nullptr);
            if (nMode == 1)
            {
                EXPECT_TRUE(ctrl.m_hslPanel.m_bPanelValid);
                EXPECT_GE(ctrl.m_hslPanel.m_geom.m_nPanelHeight, 1);
            }
            ctrl.DestroyWindow();
        }
    kxgui::PumpUntilIdle();
}

TEST_F(ColorCtrlTest, EveryModePaints)
{
    const int cx = 120, cy = 110;
    Host(4 * cx, 4 * cy);
    for (int nMode = 0; nMode < CExtColorCtrl::MODE_COUNT; ++nMode)
    {
        CExtColorCtrl& ctrl = Add(nMode, (nMode % 4) * cx, (nMode / 4) * cy, cx - 4, cy - 4);
        ctrl.m_colors.m_clrRef = RGB(0, 128, 0);
        ctrl.RecalcLayout(false);
        ctrl.SetColor(RGB(255, 128, 0), false);
    }
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_hHost);
    ASSERT_FALSE(shot.IsEmpty());
    kxgui::SaveArtifact(shot, "color_ctrl_modes.png");

    // the honeycomb shows each cell's own colour at its centre
    const CExtColorCtrl& honeycomb = *m_ctrls[0];
    for (int n : {0, 1, 50, 126, 130, 143})
    {
        const POINT c = CellCentre(honeycomb, n);
        EXPECT_EQ(shot.At(c.x, c.y), honeycomb.m_cellBased.m_arrCells[n].m_clr) << n;
    }
    // the difference view: the colour above the reference
    const int xDiff = 3 * cx + 10, yDiff = 3 * cy;
    EXPECT_EQ(shot.At(xDiff, yDiff + 5), RGB(255, 128, 0));
    EXPECT_EQ(shot.At(xDiff, yDiff + cy - 10), RGB(0, 128, 0));
    // the red axis strip runs from black to full red
    const int yStrip = 2 * cy + (cy - 4) - 4 - 10;
    EXPECT_EQ(shot.At(cx + 4, yStrip), RGB(0, 0, 0));
    EXPECT_EQ(shot.At(cx + 4 + 54, yStrip), RGB(127, 0, 0));
}

// The message's number can be taken by address and stored, as for any
// static UINT.
static_assert(std::is_same_v<decltype(CExtColorCtrl::g_nMsgColorChanged), UINT>);

TEST(ExtColorCtrl, TheChangeMessageIsAPlainRegisteredNumber)
{
    UINT* pMessage = &CExtColorCtrl::g_nMsgColorChanged;
    EXPECT_EQ(*pMessage, ::RegisterWindowMessageA("CExtColorCtrl::g_nMsgColorChanged"));
}

TEST_F(ColorCtrlTest, ADerivedControlIsAskedForTheCaptureOfAPress)
{
    Host(160, 160);
    auto& ctrl = Add<CCapturingSink<CExtColorCtrl>>(0, 0, 0, 160, 160);
    Send(ctrl, WM_LBUTTONDOWN, CellCentre(ctrl, 3), MK_LBUTTON);
    EXPECT_EQ(ctrl.m_nCaptures, 1);
    EXPECT_EQ(ctrl.m_hWndCaptured, ctrl.m_hWnd);
    EXPECT_EQ(CExtMouseCaptureSink::GetCapture(), ctrl.m_hWnd);
    Send(ctrl, WM_LBUTTONUP, CellCentre(ctrl, 3));
}

// A strip press that keeps the colour but marks the panel for building
// again (the red axis pressed where it stands, a hue picked for white) is
// shown at once: the panel takes the next press.
TEST_F(ColorCtrlTest, AStripPressThatKeepsTheColourLeavesThePanelTakingPresses)
{
    Host(200, 100);
    CExtColorCtrl& axis = Add(9, 0, 0, 100, 100);
    CExtColorCtrl& hue = Add(2, 100, 0, 100, 100);
    const POINT ptPanel = {50, 10};
    axis.SetColor(RGB(0, 7, 9), false);
    Drag(axis, POINT{50, 86}, POINT{96, 86});
    ASSERT_EQ(axis.m_colors.m_clrCurrent, RGB(255, 7, 9));
    g_changes.clear();
    Drag(axis, POINT{96, 86}, POINT{96, 86});
    EXPECT_TRUE(g_changes.empty());
    EXPECT_TRUE(axis.m_xyzRed.m_bPanelValid);
    Drag(axis, ptPanel, ptPanel);
    EXPECT_EQ(axis.m_colors.m_clrCurrent, RGB(255, 127, 22));

    hue.SetColor(RGB(255, 255, 255), false);
    g_changes.clear();
    Drag(hue, POINT{50, 86}, POINT{50, 86});
    EXPECT_EQ(hue.m_hslBasicHue.m_fH, 0.5);
    EXPECT_EQ(hue.m_colors.m_clrCurrent, RGB(255, 255, 255));
    EXPECT_TRUE(g_changes.empty());
    EXPECT_TRUE(hue.m_hslBasicHue.m_bPanelValid);
    Drag(hue, ptPanel, ptPanel);
    EXPECT_EQ(hue.m_colors.m_clrCurrent, CExtColorMath::HlsToRgb(0.5, 62.0 / 68, 0.5));
}

} // namespace
