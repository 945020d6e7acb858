// Frame-wide, dock-bar, tool-bar and inherited backgrounds over real frames
// with docked and floating tool bars; the bar metrics that read the bars'
// state; and a gallery of this theme part per theme, saved as pictures.
#include "uitoolkit/bars/ExtStatusControlBar.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "framework/win/Controls.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/FakeLunaStyle.h"

#include "tests/support/PaintingParent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace paint_manager_backgrounds_test
{

// Tests how the installed paint manager paints the frame background, dock bars, tool bars,
// inherited backgrounds for child windows, and control frames, and checks the bar metrics that
// depend on a bar's docked or floating state. It also saves a gallery picture for each theme.
// SetUp resets the test hooks, forces 32-bit colour and strong system colours, and then installs
// Office 2003. Tests that need another theme install it themselves, and TearDown destroys the
// frame before it resets the hooks and removes the theme. PaintInto and the other canvases start
// filled with kBack, so a pixel still equal to kBack proves nothing was painted there.
const COLORREF kBack = RGB(1, 2, 3);

// A strong face colour, so that the gradients' ends lie far apart.
COLORREF StrongSysColor(int n)
{
    // Replaces system colours through the pfnSysColor hook. Only these three indices are fixed;
    // every other index falls through to the real ::GetSysColor.
    switch (n)
    {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_3DFACE: return RGB(120, 150, 210);
    case COLOR_3DSHADOW: return RGB(60, 80, 120);
    default: return ::GetSysColor(n);
    }
}

// The colour i steps of n from a towards b.
COLORREF Along(COLORREF a, COLORREF b, int i, int n)
{
    // Integer interpolation per channel, truncated toward zero. For example, a red of 100 going to
    // 0 with i=1, n=3 gives 100 + (-100*1)/3 = 100 - 33 = 67. With i == n the result is exactly b.
    auto mix = [&](int ca, int cb) { return ca + (cb - ca) * i / n; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// Each channel is checked on its own, inclusive. Differences of (3, 0, 0) pass with a tolerance of
// 3, while (4, 0, 0) fail.
bool Near(COLORREF a, COLORREF b, int nTolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// A tool bar whose background is the theme's.
template <class TBase>
class CTestBar : public TBase
{
public:
    // The bar style goes straight into m_dwStyle because CreateEx takes only window styles. The
    // window starts empty, and the frame's docking layout later sizes it through CalcFixedLayout.
    BOOL Create(CWnd* pParent, UINT nID, DWORD dwBarStyle)
    {
        this->m_dwStyle = dwBarStyle;
        return this->CreateEx(0, AfxRegisterWndClass(0), "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent, nID);
    }
    // The size is fixed whatever the buttons are: 200x26 lying flat and 26x120 upright. That keeps
    // test coordinates such as (100, 0) and (0, 60) inside the bar.
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(200, 26) : CSize(26, 120); }
    // Appends a bar button that occupies rc to the bar's button array. DoPaint below never draws
    // it, so only the bar's state changes.
    void AddButton(const CRect& rc)
    {
        auto* pButton = new CExtBarButton(this);
        pButton->m_rc = rc;
        this->m_arrButtons.Add(pButton);
    }
    // Paints only the theme's tool-bar background over the client rectangle, with no buttons, so
    // captured pixels show that background alone.
    void DoPaint(CDC* pDC) override
    {
        CRect rc;
        this->GetClientRect(&rc);
        g_PaintManager->PaintToolBarBackground(*pDC, rc, this, 0);
    }
};
typedef CTestBar<CExtToolControlBar> CTestToolBar;
// The menu bar shares the same sized, background-only painting. CDockFrame creates it through its
// own type rather than through the CTestToolBar cast.
typedef CTestBar<CExtMenuControlBar> CTestMenuBar;

// An outer dock bar that shows its slice of the frame's background.
class CTestDockBar : public CExtDockOuterBar
{
    DECLARE_DYNCREATE(CTestDockBar)
public:
    // Paints the theme's dock-bar client area, which is the bar's slice of the frame background,
    // over the whole client rectangle.
    void DoPaint(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        g_PaintManager->PaintDockBarClientArea(*pDC, rc, this, 0);
    }
};
// CDockFrame hands this class to the frame as a runtime class (m_pDockBarClass), so it needs
// dynamic-creation support.
IMPLEMENT_DYNCREATE(CTestDockBar, CExtDockOuterBar)

// The frame's client area: what lies under it is the frame's background.
class CTestView : public CWnd
{
protected:
    // Always returns TRUE, so no default erase runs after this handler. The face fill happens only
    // when the theme reports that it painted nothing.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        // a theme that leaves it to the window gets the face colour
        CRect rc;
        GetClientRect(&rc);
        if (!g_PaintManager->PaintInheritedBackground(true, *pDC, this, 0))
            pDC->FillSolidRect(&rc, g_PaintManager->GetColor(CExtPaintManager::TC_FACE_NORMAL));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestView, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

const UINT kIdMenu = AFX_IDW_CONTROLBAR_FIRST + 40, kIdTop = kIdMenu + 1, kIdLeft = kIdMenu + 2, kIdFloat = kIdMenu + 3;

// A frame whose dock sites hold a menu bar and two tool bars, and a third
// bar the tests may float.
class CDockFrame : public CFrameWnd
{
public:
    CTestMenuBar m_menu;
    CTestToolBar m_top, m_left, m_float;
    CTestView m_view;

    // Sets the floating-frame and dock-bar runtime classes before EnableDocking. It then creates,
    // enables and docks each bar in table order, and returns -1 as soon as any creation fails,
    // which fails the frame's Create.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        m_pFloatingFrameClass = RUNTIME_CLASS(CExtMiniDockFrameWnd);
        m_pDockBarClass = RUNTIME_CLASS(CTestDockBar);
        EnableDocking(CBRS_ALIGN_ANY);
        // All bars are created with CBRS_TOP. DockControlBar then puts m_left on the left site.
        // m_float starts docked at the top and is floated only by the test that needs it.
        struct
        {
            CExtToolControlBar* pBar;
            UINT nID, nDockBar;
        } bars[] = {{&m_menu, kIdMenu, AFX_IDW_DOCKBAR_TOP},
                    {&m_top, kIdTop, AFX_IDW_DOCKBAR_TOP},
                    {&m_left, kIdLeft, AFX_IDW_DOCKBAR_LEFT},
                    {&m_float, kIdFloat, AFX_IDW_DOCKBAR_TOP}};
        for (const auto& b : bars)
        {
            // The menu bar has its own type, so it is created directly. The other three are known
            // to be CTestToolBar and are cast to reach CTestBar::Create.
            const bool bCreated = b.pBar == &m_menu ? m_menu.Create(this, b.nID, CBRS_TOP)
                                                    : static_cast<CTestToolBar*>(b.pBar)->Create(this, b.nID, CBRS_TOP);
            if (!bCreated)
                return -1;
            b.pBar->EnableDocking(CBRS_ALIGN_ANY);
            DockControlBar(b.pBar, b.nDockBar);
        }
        // AFX_IDW_PANE_FIRST marks the view as the frame's pane, so the frame's layout replaces
        // the 10x10 rectangle with the area the bars leave free.
        if (!m_view.CreateEx(0, AfxRegisterWndClass(0), "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this,
                             AFX_IDW_PANE_FIRST))
            return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDockFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// A frame with one tool bar docked at the top that paints as every tool bar
// does: only its size is fixed here.
class CPlainToolBar : public CExtToolControlBar
{
public:
    // Overrides only the size, so DoPaint, and with it the gripper and background, stays the
    // library's own painting.
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(200, 26) : CSize(26, 120); }
};

// Uses the library's CExtDockOuterBar and has no view, so the captured bar shows exactly what the
// library paints.
class CPlainBarFrame : public CFrameWnd
{
public:
    CPlainToolBar m_bar;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        m_pFloatingFrameClass = RUNTIME_CLASS(CExtMiniDockFrameWnd);
        m_pDockBarClass = RUNTIME_CLASS(CExtDockOuterBar);
        EnableDocking(CBRS_ALIGN_ANY);
        // CBRS_GRIPPER is set with the alignment, so the captured window includes a gripper next
        // to the client area.
        m_bar.m_dwStyle = CBRS_TOP | CBRS_GRIPPER;
        if (!m_bar.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kIdTop))
            return -1;
        m_bar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPlainBarFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class Backgrounds : public ::testing::Test
{
protected:
    // The hooks must hold the 32-bit depth and strong colours before the theme is installed. A
    // later change to the depth needs an OnSysColorChange call, as the 8-bit check in
    // DockedToolBarGradientAndDockBarSlice shows.
    void SetUp() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        ExtTestHooks().nScreenBitsPerPixel = 32;
        ExtTestHooks().pfnSysColor = StrongSysColor;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    }
    // Destroys the frame and pumps until idle before resetting the hooks and uninstalling the
    // theme, so the windows' last messages still run with the test's theme and hooks in place.
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        if (m_pFrame != nullptr)
            m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
        ExtTestHooks() = ExtPaintTestHooks();
        g_PaintManager.InstallPaintManager(nullptr);
    }
    // Shows the frame, lays it out and pumps until idle, so bars are docked and sized before any
    // pixel is read. It uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void
    // function. TearDown destroys the frame through m_pFrame.
    CDockFrame* MakeFrame(int cx = 700, int cy = 400)
    {
        auto* pFrame = new CDockFrame;
        EXPECT_TRUE(pFrame->Create(nullptr, "backgrounds", WS_OVERLAPPEDWINDOW, CRect(0, 0, cx, cy)));
        pFrame->ShowWindow(SW_SHOW);
        pFrame->RecalcLayout();
        m_app.m_pMainWnd = pFrame;
        m_pFrame = pFrame;
        kxgui::PumpUntilIdle();
        return pFrame;
    }
    // Shortcut for the installed theme's colour at an index.
    static COLORREF C(int nIndex) { return g_PaintManager->GetColor(nIndex); }

    // Holds the test frame as m_pMainWnd while a test runs; TearDown clears it before destroying
    // the frame.
    CWinApp m_app{"Kestrelux"};
    // Null when a test made no frame through MakeFrame. DockedToolBarPaintsTheThemesGradient
    // destroys its own frames.
    CFrameWnd* m_pFrame = nullptr;
};

// Paints through fn into a canvas of the window's client size.
template <class Fn>
kxgui::PixelBuffer PaintInto(CWnd& wnd, Fn fn, bool bRightToLeft = false)
{
    CRect rc;
    wnd.GetClientRect(&rc);
    kxgui::DibCanvas canvas(rc.Width(), rc.Height(), kBack);
    CDC dc;
    dc.Attach(canvas.Dc());
    if (bRightToLeft)
        dc.SetLayout(LAYOUT_RTL);
    fn(dc, rc);
    dc.Detach();
    return canvas.Pixels();
}

// In Office 2003 the frame gradient runs from the dark colour at column 0 to the light colour at
// column 686 when the width is 1000, and is flat light beyond that. At a width of 500 it is still
// rising at the last column. A right-to-left context mirrors it. The classic theme fills flat.
TEST_F(Backgrounds, FrameGradientOver686Pixels)
{
    const COLORREF dark = C(CExtPaintManager::TC_2003_BACK_DARK), light = C(CExtPaintManager::TC_2003_BACK_LIGHT);
    // The two ends must differ by more than 10 in some channel, or the Near checks below could not
    // tell the gradient from a flat fill.
    ASSERT_FALSE(Near(dark, light, 10));
    struct Case
    {
        int nWidth;
        bool bRightToLeft;
    } cases[] = {{1000, false}, {500, false}, {1000, true}};
    for (const Case& k : cases)
    {
        kxgui::DibCanvas canvas(k.nWidth, 4, kBack);
        CDC dc;
        dc.Attach(canvas.Dc());
        if (k.bRightToLeft)
            dc.SetLayout(LAYOUT_RTL);
        EXPECT_TRUE(g_PaintManager->PaintFrameBackground(true, dc, CRect(0, 0, k.nWidth, 4), CRect(), 0));
        dc.Detach();
        const kxgui::PixelBuffer px = canvas.Pixels();
        if (k.bRightToLeft)
        {
            // mirrored: the flat band at the left, the gradient ending in the
            // dark colour at the right edge (the platform may leave the very
            // last column of a mirrored context alone)
            EXPECT_EQ(px.At(0, 2), light);
            // 1000 - 687 = 313 is the mirror of column 686 (999 - 686), the first flat column.
            // Likewise 1000 - 343 mirrors column 342, in the middle of the gradient.
            EXPECT_EQ(px.At(1000 - 687, 2), light);
            EXPECT_FALSE(Near(px.At(1000 - 343, 2), light, 4));
            EXPECT_TRUE(Near(px.At(1000 - 2, 2), dark, 3));
            continue;
        }
        EXPECT_TRUE(Near(px.At(0, 2), dark, 2)) << k.nWidth;
        // Column 685 is the gradient's last step, near light, and column 686 is exactly light.
        // Column 342, half way along, is still far from light.
        if (k.nWidth == 1000)
        {
            EXPECT_TRUE(Near(px.At(685, 2), light, 4));
            EXPECT_FALSE(Near(px.At(342, 2), light, 4));
            EXPECT_EQ(px.At(686, 2), light);
            EXPECT_EQ(px.At(999, 2), light);
        }
        else
            EXPECT_TRUE(Near(px.At(499, 2), light, 4));
    }
    // classic: a flat fill
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    kxgui::DibCanvas canvas(50, 4, kBack);
    CDC dc;
    dc.Attach(canvas.Dc());
    g_PaintManager->PaintFrameBackground(true, dc, CRect(0, 0, 50, 4), CRect(), 0);
    dc.Detach();
    // 200 = 50 x 4, so every pixel of the canvas has that one colour.
    EXPECT_EQ(canvas.Pixels().CountColor(C(1000), CRect(0, 0, 50, 4)), 200);
}

// A rectangle with left past right, or top past bottom, still returns TRUE in each theme but
// leaves all k.cx * 40 pixels at kBack. The gradient themes get a 1000-wide canvas, the width of
// the gradient test above.
TEST_F(Backgrounds, InvertedFrameRectanglePaintsNothing)
{
    struct Case
    {
        CRuntimeClass* pTheme;
        CRect rcFrame;
        int cx;
    } cases[] = {
        {RUNTIME_CLASS(CExtPaintManager), CRect(30, 10, 10, 30), 40},
        {RUNTIME_CLASS(CExtPaintManagerXP), CRect(30, 10, 10, 30), 40},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), CRect(0, 30, 1000, 10), 1000},
        {RUNTIME_CLASS(CExtPaintManagerStudio2005), CRect(0, 30, 1000, 10), 1000},
    };
    for (const Case& k : cases)
    {
        // CreateObject returns a CObject*, so the cast gives the theme type InstallPaintManager
        // takes.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(k.pTheme->CreateObject())));
        kxgui::DibCanvas canvas(k.cx, 40, kBack);
        CDC dc;
        dc.Attach(canvas.Dc());
        EXPECT_TRUE(g_PaintManager->PaintFrameBackground(true, dc, k.rcFrame, CRect(), 0));
        dc.Detach();
        EXPECT_EQ(canvas.Pixels().CountColor(kBack, CRect(0, 0, k.cx, 40)), k.cx * 40) << k.pTheme->m_lpszClassName;
    }
}

// A CWnd with no window handle yet paints nothing and still returns TRUE. A null window returns
// FALSE. Both leave all 400 pixels at kBack.
TEST_F(Backgrounds, AWindowNotMadeYetPaintsNothingAndIsNoFailure)
{
    ExtTestHooks().nScreenBitsPerPixel = 32;
    for (CRuntimeClass* pTheme : {RUNTIME_CLASS(CExtPaintManager), RUNTIME_CLASS(CExtPaintManagerOffice2003)})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(pTheme->CreateObject())));
        CWnd wnd;
        kxgui::DibCanvas canvas(20, 20, kBack);
        CDC dc;
        dc.Attach(canvas.Dc());
        EXPECT_TRUE(g_PaintManager->PaintInheritedBackground(true, dc, &wnd, 0)) << pTheme->m_lpszClassName;
        EXPECT_FALSE(g_PaintManager->PaintInheritedBackground(true, dc, nullptr, 0)) << pTheme->m_lpszClassName;
        dc.Detach();
        EXPECT_EQ(canvas.Pixels().CountColor(kBack, CRect(0, 0, 20, 20)), 400) << pTheme->m_lpszClassName;
    }
}

// In Office 2003 a docked bar runs from the tool-bar light colour to the dark one: top to bottom
// when flat, left to right when upright. The left dock bar starts at the frame gradient's dark
// colour. At 8 bits both fall back to flat fills.
TEST_F(Backgrounds, DockedToolBarGradientAndDockBarSlice)
{
    CDockFrame* pFrame = MakeFrame();
    // These asserts show that the layout really docked m_top flat in this frame; the gradient
    // direction checked below depends on that.
    ASSERT_NE(pFrame->m_top.m_pDockBar, nullptr);
    ASSERT_EQ(pFrame->m_top.m_pDockSite, pFrame);
    ASSERT_TRUE(pFrame->m_top.IsDockedHorizontally());

    // top to bottom from the tool-bar light to the dark colour
    const COLORREF light = C(CExtPaintManager::TC_2003_TOOLBAR_LIGHT), dark = C(CExtPaintManager::TC_2003_TOOLBAR_DARK);
    kxgui::PixelBuffer px = PaintInto(pFrame->m_top, [&](CDC& dc, const CRect& rc)
                                      { g_PaintManager->PaintToolBarBackground(dc, rc, &pFrame->m_top, 0); });
    EXPECT_TRUE(Near(px.At(100, 0), light, 3));
    // the rounded clip leaves the last rows to the frame's background
    EXPECT_TRUE(Near(px.At(100, px.height - 3), Along(light, dark, px.height - 3, px.height), 4));
    // the rounded corner shows the frame's background under the bar
    EXPECT_FALSE(Near(px.At(px.width - 1, 0), light, 3));
    // The top-right corner is neither light nor kBack, so the theme painted something other than
    // the bar gradient under the rounded corner.
    EXPECT_NE(px.At(px.width - 1, 0), kBack);

    // a vertically docked bar runs left to right
    px = PaintInto(pFrame->m_left, [&](CDC& dc, const CRect& rc)
                   { g_PaintManager->PaintToolBarBackground(dc, rc, &pFrame->m_left, 0); });
    EXPECT_TRUE(Near(px.At(0, 60), light, 3));
    EXPECT_TRUE(Near(px.At(px.width - 3, 60), Along(light, dark, px.width - 3, px.width), 4));

    // the left dock bar starts where the frame's gradient starts
    CWnd* pDockLeft = pFrame->GetControlBar(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_NE(pDockLeft, nullptr);
    px = PaintInto(*pDockLeft,
                   [&](CDC& dc, const CRect& rc) { g_PaintManager->PaintDockBarClientArea(dc, rc, pDockLeft, 0); });
    EXPECT_TRUE(Near(px.At(0, 10), C(CExtPaintManager::TC_2003_BACK_DARK), 2));

    // at 8 bits the classic flat fills
    ExtTestHooks().nScreenBitsPerPixel = 8;
    g_PaintManager->OnSysColorChange();
    px = PaintInto(pFrame->m_top, [&](CDC& dc, const CRect& rc)
                   { g_PaintManager->PaintToolBarBackground(dc, rc, &pFrame->m_top, 0); });
    EXPECT_EQ(px.CountColor(C(1000), CRect(0, 0, px.width, px.height)), px.width * px.height);
    px = PaintInto(*pDockLeft,
                   [&](CDC& dc, const CRect& rc) { g_PaintManager->PaintDockBarClientArea(dc, rc, pDockLeft, 0); });
    EXPECT_EQ(px.At(0, 10), C(COLOR_3DFACE));
}

// A docked tool bar's own painting shows the theme's tool-bar gradient from
// its top row to its bottom row, the line of its rounded edge two pixels
// above the bottom; the classic theme keeps the face colour.
TEST_F(Backgrounds, DockedToolBarPaintsTheThemesGradient)
{
    // Office 2003 without Luna has its gradient ends checked against the tool-bar colours. Luna
    // cases check the rounded-edge row h-2 against the chevron colour. The classic theme must show
    // only the face colour.
    struct Case
    {
        CRuntimeClass* pTheme;
        bool bLuna;
        const char* pszFile;
    } cases[] = {
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), false, "toolbar_office2003.png"},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), true, "toolbar_office2003_blue.png"},
        {RUNTIME_CLASS(CExtPaintManagerStudio2005), true, "toolbar_studio2005_blue.png"},
        {RUNTIME_CLASS(CExtPaintManager), false, "toolbar_classic.png"},
    };
    for (const Case& k : cases)
    {
        // The fake Luna style is created before the theme is installed and lives until the end of
        // the iteration, after its frame is destroyed.
        std::unique_ptr<kxtest::FakeLunaStyle> luna;
        if (k.bLuna)
            luna = std::make_unique<kxtest::FakeLunaStyle>();
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(k.pTheme->CreateObject())));
        // Not kept in m_pFrame; each iteration destroys its own frame at the bottom of the loop.
        auto* pFrame = new CPlainBarFrame;
        ASSERT_TRUE(pFrame->Create(nullptr, "tool bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 200)));
        pFrame->ShowWindow(SW_SHOW);
        pFrame->RecalcLayout();
        kxgui::PumpUntilIdle();
        CPlainToolBar& bar = pFrame->m_bar;
        ASSERT_TRUE(bar.IsDockedHorizontally());
        // the whole window as the bar prints it, its gripper included
        const kxgui::PixelBuffer px = kxgui::CaptureWindow(bar.m_hWnd, false);
        ASSERT_FALSE(px.IsEmpty());
        EXPECT_FALSE(kxgui::SaveArtifact(px, k.pszFile).empty());
        // These steps turn the client rectangle into window coordinates so it indexes the captured
        // window. For example, a window at screen (100, 50) with its client area at (103, 52)
        // gives a client origin of (3, 2).
        CRect rcWindow, rcClient;
        bar.GetWindowRect(&rcWindow);
        bar.GetClientRect(&rcClient);
        bar.ClientToScreen(&rcClient);
        rcClient.OffsetRect(-rcWindow.TopLeft());
        const int x = rcClient.CenterPoint().x, top = rcClient.top, h = rcClient.Height();
        // Keeps only the three colour bytes, which is the form the pixel comparisons below use.
        const COLORREF face = C(CExtPaintManager::TC_FACE_NORMAL) & 0xFFFFFF;
        if (k.pTheme == RUNTIME_CLASS(CExtPaintManager))
        {
            EXPECT_EQ(px.CountColor(face, rcClient), rcClient.Width() * h) << k.pszFile;
        }
        else
        {
            // the same picture as the theme paints into the bar directly
            const kxgui::PixelBuffer own = PaintInto(bar, [&](CDC& dc, const CRect& rc)
                                                     { g_PaintManager->PaintToolBarBackground(dc, rc, &bar, 0); });
            // Compares the printed bar with a direct paint at the same column and rows. own uses
            // client coordinates, so x is shifted by rcClient.left, while y needs no shift.
            for (int y : {0, h / 2, h - 3, h - 2})
                EXPECT_EQ(px.At(x, top + y), own.At(x - rcClient.left, y)) << k.pszFile << " row " << y;
            EXPECT_NE(px.At(x, top), face) << k.pszFile;
            // The top row and row h-3 must differ by more than 20 in some channel, so the bar
            // shows a real gradient and not a flat fill.
            EXPECT_FALSE(Near(px.At(x, top), px.At(x, top + h - 3), 20)) << k.pszFile;
            if (!k.bLuna)
            {
                EXPECT_TRUE(Near(px.At(x, top), C(CExtPaintManager::TC_2003_TOOLBAR_LIGHT), 3)) << k.pszFile;
                EXPECT_TRUE(Near(px.At(x, top + h - 3),
                                 Along(C(CExtPaintManager::TC_2003_TOOLBAR_LIGHT),
                                       C(CExtPaintManager::TC_2003_TOOLBAR_DARK), h - 3, h),
                                 4))
                    << k.pszFile;
            }
            else
                EXPECT_EQ(px.At(x, top + h - 2), C(CExtPaintManager::TC_2003_CHEVRON_DARK) & 0xFFFFFF) << k.pszFile;
        }
        pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
}

// A tool bar or outer dock bar that has no window yet has nothing to show a
// piece of the frame's background in: nothing is painted, in the Office 2003
// theme and in the Studio 2005 theme built on it.
TEST_F(Backgrounds, BarsWithoutAWindowPaintNothing)
{
    // The first pass uses the Office 2003 theme installed in SetUp; the second installs Studio
    // 2005.
    for (bool bStudio2005 : {false, true})
    {
        if (bStudio2005)
        {
            ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerStudio2005));
        }
        // Both bars are only constructed, never created, so neither has a window handle.
        CExtToolControlBar toolBar;
        CExtDockOuterBar dockBar;
        kxgui::DibCanvas canvas(40, 20, kBack);
        CDC dc;
        dc.Attach(canvas.Dc());
        const CRect rc(0, 0, 40, 20);
        g_PaintManager->PaintToolBarBackground(dc, rc, &toolBar, 0);
        g_PaintManager->PaintDockBarClientArea(dc, rc, &dockBar, 0);
        dc.Detach();
        EXPECT_EQ(canvas.Pixels().CountColor(kBack, rc), 40 * 20) << bStudio2005;
    }
}

// A floating bar has no row gap and does have a row background; a docked bar has the opposite. A
// control on the floating bar inherits the bar's vertical gradient. The classic and XP themes are
// then checked on the bar itself.
TEST_F(Backgrounds, FloatingBarAndTheControlsOnIt)
{
    CDockFrame* pFrame = MakeFrame();
    pFrame->FloatControlBar(&pFrame->m_float, CPoint(300, 300));
    kxgui::PumpUntilIdle();
    CTestToolBar& bar = pFrame->m_float;
    ASSERT_TRUE(bar.IsFloating());
    ASSERT_NE(bar.m_pDockBar, nullptr);

    // Turning on TbOptXpExpandButton makes the floating bar behave like a docked one: gap 6 and no
    // row background. The option is cleared again before the control painting below.
    EXPECT_EQ(g_PaintManager->GetToolBarRowGap(&bar), 0);
    EXPECT_EQ(g_PaintManager->GetToolBarRowGap(&pFrame->m_top), 6);
    EXPECT_TRUE(g_PaintManager->HasToolBarRowBackground(&bar));
    EXPECT_FALSE(g_PaintManager->HasToolBarRowBackground(&pFrame->m_top));
    EXPECT_FALSE(g_PaintManager->HasToolBarRowBackground(&pFrame->m_menu));
    bar.m_nToolBarOptions |= CExtToolControlBar::TbOptXpExpandButton;
    EXPECT_EQ(g_PaintManager->GetToolBarRowGap(&bar), 6);
    EXPECT_FALSE(g_PaintManager->HasToolBarRowBackground(&bar));
    bar.m_nToolBarOptions &= ~CExtToolControlBar::TbOptXpExpandButton;

    // a control on the floating bar shows the bar's vertical gradient,
    // its colours exchanged in a right-to-left context
    CWnd control;
    CRect rcBar;
    bar.GetClientRect(&rcBar);
    // The control covers the bar's whole client area, so its top and bottom rows match the bar's.
    ASSERT_TRUE(control.CreateEx(0, AfxRegisterWndClass(0), "control", WS_CHILD | WS_VISIBLE, rcBar, &bar, 1));
    const COLORREF top = C(CExtPaintManager::TC_2003_BACK_LIGHT), bottom = C(CExtPaintManager::TC_2003_BACK_DARK);
    for (bool bRightToLeft : {false, true})
    {
        const kxgui::PixelBuffer px = PaintInto(
            control,
            [&](CDC& dc, const CRect&)
            { EXPECT_TRUE(g_PaintManager->PaintInheritedBackground(true, dc, &control, 0)); },
            bRightToLeft);
        // Top is the back light colour and bottom the back dark one, exchanged in a right-to-left
        // context. The bottom row gets the looser tolerance of 12.
        EXPECT_TRUE(Near(px.At(5, 0), bRightToLeft ? bottom : top, 3)) << bRightToLeft;
        EXPECT_TRUE(Near(px.At(5, px.height - 1), bRightToLeft ? top : bottom, 12)) << bRightToLeft;
    }
    control.DestroyWindow();

    // classic: the window's face; XP: nothing without ancestors that paint
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    kxgui::PixelBuffer px = PaintInto(bar, [&](CDC& dc, const CRect&)
                                      { EXPECT_TRUE(g_PaintManager->PaintInheritedBackground(true, dc, &bar, 0)); });
    EXPECT_EQ(px.At(3, 3), C(1000));
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    px = PaintInto(bar, [&](CDC& dc, const CRect&)
                   { EXPECT_FALSE(g_PaintManager->PaintInheritedBackground(true, dc, &bar, 0)); });
    EXPECT_EQ(px.At(3, 3), kBack);
}

// A control on a docked bar gets no collected rows. Its inherited background is the same across a
// row, as the equal pixels at columns 0 and 29 of row 7 show.
TEST_F(Backgrounds, ControlOnADockedBarShowsTheBarsBackground)
{
    CDockFrame* pFrame = MakeFrame();
    pFrame->m_top.AddButton(CRect(2, 2, 60, 24));
    CWnd control;
    ASSERT_TRUE(control.CreateEx(0, AfxRegisterWndClass(0), "control", WS_CHILD | WS_VISIBLE, CRect(10, 5, 40, 20),
                                 &pFrame->m_top, 1));
    // rows are collected only for a bar in a floating frame
    CExtToolControlBar::BarRowsInfo rows;
    EXPECT_FALSE(rows.Collect(control.m_hWnd));
    const kxgui::PixelBuffer px =
        PaintInto(control, [&](CDC& dc, const CRect&)
                  { EXPECT_TRUE(g_PaintManager->PaintInheritedBackground(true, dc, &control, 0)); });
    EXPECT_EQ(px.At(0, 7), px.At(29, 7));
    control.DestroyWindow();
}

// A bar button's IsRightToLeft follows WS_EX_LAYOUTRTL on the frame, checked on and then off. The
// cases then check how each theme and colour depth shrinks a 100x30 rectangle for a flat or
// upright bar.
TEST_F(Backgrounds, BarStateQueries)
{
    CDockFrame* pFrame = MakeFrame();
    // a bar button follows the direction of its bar's dock site
    CExtBarButton button(&pFrame->m_top);
    CExtPaintManager::PushButtonParams p(&button, true, CRect(0, 0, 10, 10), "", nullptr, false, false, false, false,
                                         true, false, false, false, 0);
    // The flag is cleared again right after the check, so the frame is left-to-right for the rest
    // of the test.
    EXPECT_FALSE(p.IsRightToLeft());
    ::SetWindowLongPtrA(pFrame->m_hWnd, GWL_EXSTYLE,
                        ::GetWindowLongPtrA(pFrame->m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    EXPECT_TRUE(p.IsRightToLeft());
    ::SetWindowLongPtrA(pFrame->m_hWnd, GWL_EXSTYLE,
                        ::GetWindowLongPtrA(pFrame->m_hWnd, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);

    // the client rectangle inside the bar's non-client frame
    struct Case
    {
        CRuntimeClass* pTheme;
        int nBits;
        CExtControlBar* pBar;
        CRect rcExpected;
    } cases[] = {
        {RUNTIME_CLASS(CExtPaintManager), 32, &pFrame->m_top, CRect(3, 1, 97, 29)},
        {RUNTIME_CLASS(CExtPaintManager), 32, &pFrame->m_left, CRect(1, 3, 99, 27)},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), 32, &pFrame->m_top, CRect(0, 0, 100, 30)},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), 8, &pFrame->m_top, CRect(1, 1, 99, 29)},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), 8, &pFrame->m_left, CRect(1, 1, 99, 29)},
    };
    for (const Case& k : cases)
    {
        // The depth is set before installing the theme, since the theme reads it from the hooks.
        ExtTestHooks().nScreenBitsPerPixel = k.nBits;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(k.pTheme->CreateObject())));
        CRect rc(0, 0, 100, 30);
        g_PaintManager->AdjustBarClientRect(k.pBar, &rc);
        EXPECT_EQ(rc, k.rcExpected) << k.pTheme->m_lpszClassName << " " << k.nBits;
    }
}

// Around a frame rectangle of (10,8,60,16), Office 2003 paints window-coloured columns 8 and 9 and
// the frame background further out, while the inside (column 30) stays kBack. The combo likewise
// gets its frame ring and button column, with its inside untouched.
TEST_F(Backgrounds, Office2003EditAndComboShowTheirParentsBackground)
{
    CDockFrame* pFrame = MakeFrame();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 44), &pFrame->m_view, 1));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(20, 60, 140, 200), &pFrame->m_view, 2));
    const COLORREF window = C(COLOR_WINDOW);

    // outside the frame grown by two the edit shows the frame's background
    kxgui::PixelBuffer px =
        PaintInto(edit,
                  [&](CDC& dc, const CRect&)
                  {
                      CExtPaintManager::ControlFrameParams p(&edit, CRect(10, 8, 60, 16), false, false, true, false);
                      g_PaintManager->PaintControlFrame(dc, p);
                  });
    // Columns 8 and 9 lie within two pixels of the frame's left edge at 10. Column 7, further out,
    // is neither window colour nor kBack.
    EXPECT_EQ(px.At(9, 12), window);
    EXPECT_EQ(px.At(8, 12), window);
    EXPECT_NE(px.At(7, 12), kBack);
    EXPECT_NE(px.At(7, 12), window);
    EXPECT_NE(px.At(0, 0), kBack);
    EXPECT_EQ(px.At(30, 12), kBack);

    // the combo's frame ring and button column only; its inside stays
    px = PaintInto(combo,
                   [&](CDC& dc, const CRect& rc)
                   {
                       CExtPaintManager::ComboFrameParams p(&combo, rc, false, false, true);
                       g_PaintManager->PaintComboFrame(dc, p);
                   });
    // Column 1 is window colour, column 0 is painted, and column 10 is still kBack, so the combo's
    // inside is left to the control.
    EXPECT_EQ(px.At(1, px.height / 2), window);
    EXPECT_NE(px.At(0, px.height / 2), kBack);
    EXPECT_EQ(px.At(10, px.height / 2), kBack);
    edit.DestroyWindow();
    combo.DestroyWindow();
}

// A hovered or focused edit's hot rings stay inside the room its caller
// leaves (five rings from the frame rectangle out) and the background
// around them never covers them.
TEST_F(Backgrounds, Office2003HotEditKeepsItsBorder)
{
    CDockFrame* pFrame = MakeFrame();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 44), &pFrame->m_view, 1));
    const CRect rcFrame(10, 8, 60, 16);
    const struct
    {
        bool bHover, bFocus;
        int nHotRings; // counted inward from the edge of the room
    } cases[] = {{true, false, 1}, {false, true, 1}, {true, true, 2}};
    for (CRuntimeClass* pTheme : {RUNTIME_CLASS(CExtPaintManagerOffice2003), RUNTIME_CLASS(CExtPaintManagerStudio2005)})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(pTheme->CreateObject())));
        const COLORREF hot = C(CExtPaintManager::TC_XP_HOT_BORDER), window = C(COLOR_WINDOW);
        for (const auto& k : cases)
        {
            SCOPED_TRACE(std::string(pTheme->m_lpszClassName) + (k.bHover ? " hover" : "") +
                         (k.bFocus ? " focus" : ""));
            const kxgui::PixelBuffer px =
                PaintInto(edit,
                          [&](CDC& dc, const CRect&)
                          {
                              CExtPaintManager::ControlFrameParams p(&edit, rcFrame, false, k.bHover, true, k.bFocus);
                              g_PaintManager->PaintControlFrame(dc, p);
                          });
            // left, right, top and bottom, from the edge of the room in
            for (int nRing = 0; nRing < 3; ++nRing)
            {
                // Rings before nHotRings must be the hot border colour, the rest window colour.
                const COLORREF want = nRing < k.nHotRings ? hot : window;
                EXPECT_EQ(px.At(rcFrame.left - 4 + nRing, 12), want) << nRing;
                EXPECT_EQ(px.At(rcFrame.right + 3 - nRing, 12), want) << nRing;
                EXPECT_EQ(px.At(30, rcFrame.top - 4 + nRing), want) << nRing;
                EXPECT_EQ(px.At(30, rcFrame.bottom + 3 - nRing), want) << nRing;
            }
            // outside the room the parent's background
            EXPECT_NE(px.At(rcFrame.left - 5, 12), hot);
            EXPECT_NE(px.At(rcFrame.left - 5, 12), kBack);
            EXPECT_NE(px.At(0, 0), kBack);
        }
    }
    edit.DestroyWindow();
}

using kxtest::CPaintingParent;

// With the classic theme and the option off, the child reports no inherited background and gets
// the theme's flat colour. After ThemeOptions.InheritedBackground is set,
// PaintBackgroundByAncestors reports success and the test expects the parent's painting, read back
// as RGB(0, 200, 0).
TEST_F(Backgrounds, AncestorsPaintWhenTheOptionIsOn)
{
    CDockFrame* pFrame = MakeFrame();
    CPaintingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100),
                                &pFrame->m_view, 1));
    CWnd child;
    ASSERT_TRUE(
        child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 30), &parent, 2));
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    EXPECT_FALSE(g_PaintManager->IsInheritedBackgroundUsed(&child, 0));
    kxgui::PixelBuffer px =
        PaintInto(child, [&](CDC& dc, const CRect&) { g_PaintManager->PaintInheritedBackground(true, dc, &child, 0); });
    EXPECT_EQ(px.At(5, 5), C(1000));
    g_PaintManager->ThemeOptions.InheritedBackground = true;
    px = PaintInto(child, [&](CDC& dc, const CRect&)
                   { EXPECT_TRUE(g_PaintManager->PaintBackgroundByAncestors(true, dc, &child, 0)); });
    EXPECT_EQ(px.At(5, 5), RGB(0, 200, 0));
    child.DestroyWindow();
    parent.DestroyWindow();
}

// ---- the gallery ----

// Push buttons, edit and combo frames, a menu border with its combined
// area and status-bar items of the installed theme.
LRESULT CALLBACK GalleryProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message except WM_PAINT gets default handling.
    if (message != WM_PAINT)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(hWnd, &ps);
    CDC target;
    target.Attach(hdc);
    CRect rcClient;
    ::GetClientRect(hWnd, &rcClient);
    {
        // The memory DC lives in this block, so its destructor runs while target is still
        // attached, before Detach and EndPaint.
        CExtMemoryDC dc(&target, &rcClient);
        CExtPaintManager* pm = g_PaintManager.operator->();
        dc.FillSolidRect(&rcClient, pm->GetColor(CExtPaintManager::TC_FACE_NORMAL));
        struct
        {
            const char* pszText;
            bool bHover, bPushed, bEnabled, bDropDown, bSplit;
        } buttons[] = {
            {"Normal", false, false, true, false, false}, {"Hover", true, false, true, false, false},
            {"Pushed", true, true, true, false, false},   {"Disabled", false, false, false, false, false},
            {"Drop", false, false, true, true, false},    {"Split", true, false, true, true, true},
        };
        int x = 8;
        // Six button kinds, each painted raised in row y 8 to 32 and flat in row y 44 to 68, in
        // columns 92 apart. The last starts at x = 8 + 5*92 = 468 and ends at 552, left of the
        // upright button at 560.
        for (const auto& b : buttons)
        {
            for (bool bFlat : {false, true})
            {
                CExtPaintManager::PushButtonParams p(nullptr, true, CRect(x, bFlat ? 44 : 8, x + 84, bFlat ? 68 : 32),
                                                     b.pszText, nullptr, bFlat, b.bHover, b.bPushed, false, b.bEnabled,
                                                     true, false, false, 5, nullptr, b.bDropDown);
                p.SeparateDropDown = b.bSplit;
                pm->PaintPushButton(dc, p);
            }
            x += 92;
        }
        CExtPaintManager::PushButtonParams vert(nullptr, false, CRect(560, 80, 584, 170), "&Vertical", nullptr, false,
                                                true, false, false, true, true, false, false, 5, nullptr, true);
        pm->PaintPushButton(dc, vert);

        // i = 0 is a plain edit; i = 1 adds hover; i = 2 adds hover and focus. The edit is framed
        // first and its FrameRect then filled with window colour. The combo's inside is filled
        // first and its frame painted over it.
        for (int i = 0; i < 3; ++i)
        {
            CExtPaintManager::ControlFrameParams edit(nullptr, CRect(16 + i * 120, 90, 116 + i * 120, 110), false,
                                                      i >= 1, true, i == 2);
            pm->PaintControlFrame(dc, edit);
            dc.FillSolidRect(&edit.FrameRect, pm->GetColor(COLOR_WINDOW));
            CExtPaintManager::ComboFrameParams combo(nullptr, CRect(16 + i * 120, 126, 116 + i * 120, 148), i == 1,
                                                     i == 2, true);
            dc.FillSolidRect(CRect(18 + i * 120, 128, 100 + i * 120, 146), pm->GetColor(COLOR_WINDOW));
            pm->PaintComboFrame(dc, combo);
        }

        // The menu's top edge meets the opener's bottom at y 190. The combined area is a 4-pixel
        // strip from the menu's left to the button's right that joins the two.
        const CRect rcMenu(16, 190, 196, 290), rcButton(16, 170, 96, 190);
        CExtPaintManager::PushButtonParams opener(nullptr, true, rcButton, "File", nullptr, true, false, true, false,
                                                  true, true, false, false, 5);
        pm->PaintPushButton(dc, opener);
        pm->PaintMenuBorder(dc, rcMenu, nullptr, 0);
        pm->PaintMenuCombinedArea(dc, CRect(rcMenu.left, rcMenu.top, rcButton.right, rcMenu.top + 4), rcButton, 2,
                                  nullptr, 0);

        const CRect rcStatus(230, 250, 540, 274);
        CExtPaintManager::StatusBarItemParams bar(nullptr, CExtPaintManager::StatusBarItemParams::KindBarBorders,
                                                  CBRS_BORDER_TOP | CBRS_BORDER_3D, CRect(0, 0, 310, 24));
        // Moves the origin to the status strip's corner so the items use zero-based rectangles.
        // The border rectangle of 310x24 matches rcStatus (540-230 by 274-250), and the three
        // panes are 94 wide at 100-pixel steps.
        const CPoint ptOld = dc.SetViewportOrg(rcStatus.left, rcStatus.top);
        pm->PaintStatusBarItem(dc, bar);
        for (int i = 0; i < 3; ++i)
        {
            CExtPaintManager::StatusBarItemParams pane(nullptr, CExtPaintManager::StatusBarItemParams::KindPane, 0,
                                                       CRect(4 + i * 100, 4, 98 + i * 100, 22));
            pm->PaintStatusBarItem(dc, pane);
        }
        dc.SetViewportOrg(ptOld);
    }
    target.Detach();
    ::EndPaint(hWnd, &ps);
    return 0;
}

// Uses the real system colours. For each theme it redraws the gallery and a dock frame, captures
// each window from the screen while it is topmost, and stacks them into one saved picture. It then
// checks a pixel of the top tool bar against the theme's colour.
TEST_F(Backgrounds, GalleryPerTheme)
{
    ExtTestHooks().pfnSysColor = nullptr;
    CDockFrame* pFrame = MakeFrame(600, 300);
    HWND hGallery = kxgui::CreateTestWindow(600, 300, "gallery", GalleryProc);
    ASSERT_NE(hGallery, nullptr);
    struct
    {
        CRuntimeClass* pClass;
        bool bLuna;
        const char* pszFile;
    } themes[] = {
        {RUNTIME_CLASS(CExtPaintManager), false, "theme_gallery_classic.png"},
        {RUNTIME_CLASS(CExtPaintManagerXP), false, "theme_gallery_xp.png"},
        {RUNTIME_CLASS(CExtPaintManagerOffice2003), true, "theme_gallery_office2003_blue.png"},
    };
    for (const auto& t : themes)
    {
        std::unique_ptr<kxtest::FakeLunaStyle> luna;
        if (t.bLuna)
            luna = std::make_unique<kxtest::FakeLunaStyle>();
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(static_cast<CExtPaintManager*>(t.pClass->CreateObject())));
        // Both windows are shown and fully redrawn, with their children and frames, so the
        // captures show the newly installed theme.
        for (HWND h : {hGallery, pFrame->m_hWnd})
        {
            ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        }
        ::SetWindowPos(hGallery, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        kxgui::PumpUntilIdle();
        // The gallery is raised and the queue pumped before capturing, because a screen capture
        // reads whatever lies on top.
        const kxgui::PixelBuffer gallery = kxgui::CaptureScreen(hGallery);
        ::SetWindowPos(pFrame->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer frame = kxgui::CaptureScreen(pFrame->m_hWnd);
        ASSERT_FALSE(gallery.IsEmpty());
        ASSERT_FALSE(frame.IsEmpty());
        // the gallery above the frame in one picture
        kxgui::PixelBuffer all;
        all.width = std::max(gallery.width, frame.width);
        all.height = gallery.height + frame.height;
        all.pixels.assign(static_cast<size_t>(all.width) * all.height, 0xFFFFFF);
        for (int y = 0; y < gallery.height; ++y)
            for (int x = 0; x < gallery.width; ++x)
                all.pixels[static_cast<size_t>(y) * all.width + x] =
                    gallery.pixels[static_cast<size_t>(y) * gallery.width + x];
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                all.pixels[static_cast<size_t>(gallery.height + y) * all.width + x] =
                    frame.pixels[static_cast<size_t>(y) * frame.width + x];
        EXPECT_FALSE(kxgui::SaveArtifact(all, t.pszFile).empty());
        // the top tool bar paints its own piece of the picture
        CRect rcTop;
        pFrame->m_top.GetWindowRect(&rcTop);
        // A point 60 pixels into the top bar and one row below its top, converted to the frame's
        // client coordinates for indexing the frame capture.
        CPoint pt(rcTop.left + 60, rcTop.top + 1);
        pFrame->ScreenToClient(&pt);
        // Under the Luna style the bar paints a gradient that differs from the theme colour there;
        // the other themes paint exactly that colour.
        if (t.bLuna)
            EXPECT_NE(frame.At(pt.x, pt.y), g_PaintManager->GetColor(1000) & 0xFFFFFF);
        else
            EXPECT_EQ(frame.At(pt.x, pt.y), g_PaintManager->GetColor(1000) & 0xFFFFFF);
    }
    ::DestroyWindow(hGallery);
}

} // namespace
