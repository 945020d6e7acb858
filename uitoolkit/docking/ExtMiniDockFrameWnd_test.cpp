// The toolkit's floating frame with real input: resizing by a border stops
// at the pane's minimal floating size, a key ends the resizing, the caption
// comes back onto the work area, Close in its caption hides the pane and
// the frame; and pictures of a floating pane and of a
// docked container in each theme.
#include "framework/win/DockContext.h"
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtCapturingSink.h"
#include "tests/support/toolkit/ExtReadingOrderTheme.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace mini_dock_frame_wnd_test
{

const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 64;

CRect WindowRect(const CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

class ExtMiniDockFrameWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 640, 480)));
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(m_panes[i].Create(i == 0 ? "Floating pane" : "Docked pane", &m_frame, kIdPane + i,
                                          WS_CHILD | WS_VISIBLE | CBRS_TOP));
            m_panes[i].EnableDocking(CBRS_ALIGN_ANY);
            m_panes[i].m_sizeDockedH = CSize(300, 160);
            m_panes[i].m_sizeFloated = CSize(220, 150);
        }
        ASSERT_TRUE(m_panes[0].FloatAt(660, 120, CBRS_ALIGN_TOP));
        m_pFloat = static_cast<CExtMiniDockFrameWnd*>(m_panes[0].GetParentFrame());
        ASSERT_TRUE(m_pFloat->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (m_bToolProfile)
            g_CmdManager->ResetProfile(kToolProfile);
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // A tool bar of the frame's own command profile (reset when the test
    // ends), docked at the top, then floated at (200, 300): answers its
    // floating frame, or null.
    CExtMiniDockFrameWnd* FloatToolBar(CExtToolControlBar& tool, UINT nId)
    {
        m_bToolProfile = g_CmdManager->SetupProfile(kToolProfile, m_frame.m_hWnd);
        if (!m_bToolProfile ||
            !tool.Create("Tools", &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC) ||
            !tool.LoadToolBarResource(128))
            return nullptr;
        tool.EnableDocking(CBRS_ALIGN_ANY);
        m_frame.DockControlBar(&tool, AFX_IDW_DOCKBAR_TOP);
        m_frame.RecalcLayout();
        if (!tool.FloatAt(200, 300, CBRS_ALIGN_TOP))
            return nullptr;
        kxgui::PumpUntilIdle();
        auto* pFloat = static_cast<CExtMiniDockFrameWnd*>(tool.GetParentFrame());
        return pFloat->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)) ? pFloat : nullptr;
    }
    // Presses on the floating frame at a window point, moves by (dx, dy),
    // optionally presses a key, and releases; returns when the resizing is
    // over, false when the press never reached the frame.
    bool DragBorder(CPoint ptWindow, int dx, int dy, WORD vkBeforeRelease = 0)
    {
        const CRect rc = WindowRect(m_pFloat);
        CPoint pt = rc.TopLeft() + ptWindow;
        m_pFloat->ScreenToClient(&pt);
        kxgui::InputScript input;
        // The moves wait for the frame to take the mouse: on a busy machine
        // they would otherwise all be routed before the resizing begins.
        CExtMiniDockFrameWnd* pFloat = m_pFloat;
        input.MoveTo(m_pFloat->m_hWnd, pt)
            .ButtonDown()
            .Until([pFloat] { return pFloat->IsResizing(); }, "the frame resizing")
            .MoveTo(m_pFloat->m_hWnd, pt + CSize(dx / 2, dy / 2));
        input.MoveTo(m_pFloat->m_hWnd, pt + CSize(dx, dy));
        if (vkBeforeRelease != 0)
            input.Key(vkBeforeRelease).MoveTo(m_pFloat->m_hWnd, pt + CSize(dx + 30, dy + 30));
        input.ButtonUp();
        input.Play();
        // The press runs the whole resizing inside its dispatch; a press that
        // never reaches the frame must not leave the test waiting for ever.
        const HWND hWndFloat = m_pFloat->m_hWnd;
        const bool bPressed = kxgui::PumpUntilMessage(
            [hWndFloat](const MSG& msg) { return msg.message == WM_NCLBUTTONDOWN && msg.hwnd == hWndFloat; });
        input.Wait();
        kxgui::PumpUntilIdle();
        return bPressed;
    }

    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CExtControlBar m_panes[3];
    CExtMiniDockFrameWnd* m_pFloat = nullptr;
    static constexpr const char* kToolProfile = "floating-tool-bar-test";
    bool m_bToolProfile = false;
};

TEST_F(ExtMiniDockFrameWndTest, TheFrameDrawsItsOwnBorderAndCaption)
{
    EXPECT_EQ(m_pFloat->GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_EQ(m_pFloat->GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    const CRect rcWindow = WindowRect(m_pFloat);
    CRect rcClient;
    m_pFloat->GetClientRect(&rcClient);
    const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(rcWindow.Width() - rcClient.Width(), 2 * cx);
    EXPECT_EQ(rcWindow.Height() - rcClient.Height(), 2 * cy + ::GetSystemMetrics(SM_CYSMCAPTION));
    struct HitCase
    {
        CPoint pt;
        LRESULT nExpected;
    };
    const int ch = ::GetSystemMetrics(SM_CYSMCAPTION);
    const HitCase cases[] = {
        {CPoint(rcWindow.CenterPoint().x, rcWindow.top + 1), HTTOP},
        {CPoint(rcWindow.CenterPoint().x, rcWindow.bottom - 1), HTBOTTOM},
        {CPoint(rcWindow.left + 1, rcWindow.CenterPoint().y), HTLEFT},
        {CPoint(rcWindow.right - 1, rcWindow.CenterPoint().y), HTRIGHT},
        {CPoint(rcWindow.right - 1, rcWindow.bottom - 1), HTBOTTOMRIGHT},
        {CPoint(rcWindow.left + 1, rcWindow.top + ch - 1), HTTOPLEFT},
        {CPoint(rcWindow.CenterPoint().x, rcWindow.top + cy + ch / 2), HTCAPTION},
        {rcWindow.CenterPoint(), HTCLIENT},
        {CPoint(rcWindow.right + 5, rcWindow.top + 5), HTNOWHERE},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(m_pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(c.pt.x, c.pt.y)), c.nExpected)
            << c.pt.x << "," << c.pt.y;
}

TEST_F(ExtMiniDockFrameWndTest, TheCaptionReadsRightToLeftOnlyWhenBitZeroOfTheModeSaysSo)
{
    // only bit 0 of the mode says right to left
    EXPECT_EQ(ExtCaptionReadingOrderByMode(*m_pFloat), (std::vector<bool>{false, true, false, true}));
}

TEST_F(ExtMiniDockFrameWndTest, ResizingStopsAtTheMinimalFloatingSizeAndAKeyEndsIt)
{
    const CRect rcBefore = WindowRect(m_pFloat);
    const CPoint ptRight(rcBefore.Width() - 1, rcBefore.Height() / 2);
    ASSERT_TRUE(DragBorder(ptRight, 40 - rcBefore.Width(), 0));
    EXPECT_EQ(m_pFloat->m_nResizingHT, 0u);
    CRect rc = WindowRect(m_pFloat);
    EXPECT_EQ(rc.TopLeft(), rcBefore.TopLeft());
    EXPECT_EQ(rc.Width(), 80);
    EXPECT_EQ(rc.Height(), rcBefore.Height());

    const CPoint ptCorner(rc.Width() - 1, rc.Height() - 1);
    ASSERT_TRUE(DragBorder(ptCorner, -200, -200));
    rc = WindowRect(m_pFloat);
    EXPECT_EQ(rc.Size(), CSize(80, 60));

    // Growing, then a key: the frame keeps the size reached and the moves
    // after the key change nothing. The dragged edge follows the cursor.
    ASSERT_TRUE(DragBorder(CPoint(rc.Width() - 1, rc.Height() - 1), 100, 50, VK_SHIFT));
    EXPECT_EQ(m_pFloat->m_nResizingHT, 0u);
    EXPECT_EQ(WindowRect(m_pFloat).Size(), CSize(179, 109));
}

TEST_F(ExtMiniDockFrameWndTest, ABorderDraggedOutwardsGrowsTheFrameAndThePaneByTheDistance)
{
    struct Case
    {
        const char* pszBorder;
        CPoint (*ptOnBorder)(const CSize& sizeWindow);
        CSize sizeDrag;
    };
    const Case cases[] = {
        {"right", [](const CSize& s) { return CPoint(s.cx - 1, s.cy / 2); }, CSize(30, 0)},
        {"bottom", [](const CSize& s) { return CPoint(s.cx / 2, s.cy - 1); }, CSize(0, 30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszBorder);
        const CRect rcBefore = WindowRect(m_pFloat);
        const CSize sizeFloatedBefore = m_panes[0].m_sizeFloated;
        ASSERT_TRUE(DragBorder(c.ptOnBorder(rcBefore.Size()), c.sizeDrag.cx, c.sizeDrag.cy));
        // The edge goes where the cursor ends, a pixel short of the drag
        // since the press was on the border's last pixel; the frame's next
        // layout fits it around the pane again.
        const CSize sizeGrowth(std::max(0, static_cast<int>(c.sizeDrag.cx) - 1),
                               std::max(0, static_cast<int>(c.sizeDrag.cy) - 1));
        m_pFloat->RecalcLayout();
        kxgui::PumpUntilIdle();
        EXPECT_EQ(m_panes[0].m_sizeFloated, sizeFloatedBefore + sizeGrowth);
        const CRect rcAfter = WindowRect(m_pFloat);
        EXPECT_EQ(rcAfter.TopLeft(), rcBefore.TopLeft());
        EXPECT_EQ(rcAfter.Size(), rcBefore.Size() + sizeGrowth);
    }
}

TEST_F(ExtMiniDockFrameWndTest, MovesQueuedAfterTheKeyThatEndsResizingChangeNothing)
{
    // All sent before anything is pumped, as a busy machine delivers them:
    // the cursor is already at the last point when the resizing starts. The
    // frame shrinks, so that the moves, routed before it takes the mouse,
    // come to it.
    const CRect rcBefore = WindowRect(m_pFloat);
    CPoint pt = rcBefore.BottomRight() - CSize(1, 1);
    m_pFloat->ScreenToClient(&pt);
    kxgui::InputScript input;
    input.MoveTo(m_pFloat->m_hWnd, pt)
        .ButtonDown()
        .MoveTo(m_pFloat->m_hWnd, pt - CSize(20, 10))
        .Key(VK_SHIFT)
        .MoveTo(m_pFloat->m_hWnd, pt - CSize(50, 40))
        .ButtonUp();
    input.Send();
    const HWND hWndFloat = m_pFloat->m_hWnd;
    ASSERT_TRUE(kxgui::PumpUntilMessage([hWndFloat](const MSG& msg)
                                        { return msg.message == WM_NCLBUTTONDOWN && msg.hwnd == hWndFloat; }));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_pFloat->m_nResizingHT, 0u);
    // The system may round the point it is sent to by a pixel.
    const CSize size = WindowRect(m_pFloat).Size();
    EXPECT_NEAR(size.cx, rcBefore.Width() - 20, 1);
    EXPECT_NEAR(size.cy, rcBefore.Height() - 10, 1);
}

TEST_F(ExtMiniDockFrameWndTest, ACaptionBelowTheWorkAreaComesBack)
{
    CRect rcWork;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    m_pFloat->SetWindowPos(nullptr, 200, rcWork.bottom + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(WindowRect(m_pFloat).TopLeft(), CPoint(200, rcWork.bottom - ::GetSystemMetrics(SM_CYSMCAPTION)));
    m_pFloat->SetWindowPos(nullptr, 200, rcWork.top - 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(WindowRect(m_pFloat).TopLeft(), CPoint(200, rcWork.top));
    m_pFloat->SetWindowPos(nullptr, 230, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(WindowRect(m_pFloat).TopLeft(), CPoint(230, 140));
}

template <class TButton>
TButton* FindButton(CExtControlBar& bar)
{
    for (INT_PTR i = 0; i < bar.m_arrNcButtons.GetSize(); ++i)
        if (auto* pButton = dynamic_cast<TButton*>(bar.m_arrNcButtons[i]))
            return pButton;
    return nullptr;
}

TEST_F(ExtMiniDockFrameWndTest, CloseInTheFrameCaptionHidesThePaneAndItsFrame)
{
    CExtControlBar& pane = m_panes[0];
    auto* pClose = FindButton<CExtBarNcAreaButtonClose>(pane);
    ASSERT_NE(pClose, nullptr);
    EXPECT_TRUE(pClose->OnQueryVisibility());
    // a floating pane can neither hide at an edge nor show the options menu
    EXPECT_FALSE(FindButton<CExtBarNcAreaButtonAutoHide>(pane)->OnQueryVisibility());
    EXPECT_FALSE(FindButton<CExtBarNcAreaButtonMenu>(pane)->OnQueryVisibility());
    // a square at the far end of the frame's caption, in the frame's window
    // coordinates
    const CRect& rcCaption = m_pFloat->m_rcCaption;
    EXPECT_EQ(pClose->m_rc.right, rcCaption.right - 2);
    EXPECT_EQ(pClose->m_rc.top, rcCaption.top + 1);
    EXPECT_EQ(pClose->m_rc.Height(), rcCaption.Height() - 2);
    EXPECT_EQ(pClose->m_rc.Width(), pClose->m_rc.Height());

    CPoint ptScreen = WindowRect(m_pFloat).TopLeft() + pClose->m_rc.CenterPoint();
    EXPECT_EQ(m_pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y)), HTMINBUTTON);
    EXPECT_TRUE(pane.m_bNcButtonHover);

    CPoint pt = ptScreen;
    m_pFloat->ScreenToClient(&pt);
    kxgui::InputScript input;
    input.Click(m_pFloat->m_hWnd, pt);
    input.Send();
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(pane.IsVisible());
    // no empty frame is left on the screen, and showing the pane brings it back
    EXPECT_FALSE(m_pFloat->IsWindowVisible());
    m_frame.ShowControlBar(&pane, TRUE, FALSE);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_TRUE(m_pFloat->IsWindowVisible());
}

TEST_F(ExtMiniDockFrameWndTest, AFloatingTabbedContainerShowsItsSelectedPagesTitle)
{
    m_panes[1].SetWindowText("First page");
    m_panes[2].SetWindowText("Second page");
    static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))
        ->GetCircleDockBar(1)
        ->DockControlBar(&m_panes[1], nullptr);
    m_frame.RecalcLayout();
    ASSERT_TRUE(m_panes[1].TabInto(&m_panes[2], 0, nullptr, true));
    CExtControlBar* pTabbed = m_panes[1].GetTabbedContainer();
    ASSERT_NE(pTabbed, nullptr);
    ASSERT_TRUE(pTabbed->FloatAt(300, 300, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    auto* pFloat = static_cast<CExtMiniDockFrameWnd*>(pTabbed->GetParentFrame());
    ASSERT_TRUE(pFloat->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
    pFloat->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    kxgui::PumpUntilIdle();
    // The text stands out from the caption's background, which may shade
    // gently along it: the left half of the caption holds pixels far from
    // the colour at its left edge.
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pFloat->m_hWnd, false);
    kxgui::SaveArtifact(shot, "floating_tabbed_container.png");
    const CRect& rcCaption = pFloat->m_rcCaption;
    int nTextPixels = 0;
    for (int y = rcCaption.top + 1; y < rcCaption.bottom - 1; ++y)
    {
        const COLORREF background = shot.At(rcCaption.left + 1, y);
        for (int x = rcCaption.left + 1; x < rcCaption.CenterPoint().x; ++x)
        {
            const COLORREF c = shot.At(x, y);
            const int nDistance = std::abs(GetRValue(c) - GetRValue(background)) +
                                  std::abs(GetGValue(c) - GetGValue(background)) +
                                  std::abs(GetBValue(c) - GetBValue(background));
            nTextPixels += nDistance > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(nTextPixels, 20);
}

TEST_F(ExtMiniDockFrameWndTest, PicturesInEachTheme)
{
    static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))
        ->GetCircleDockBar(1)
        ->DockControlBar(&m_panes[1], nullptr);
    ASSERT_TRUE(m_panes[2].DockBeside(50, &m_panes[1], AFX_IDW_DOCKBAR_LEFT, true));
    m_frame.RecalcLayout();
    const struct
    {
        CExtPaintManager* pPM;
        const char* pszName;
    } themes[] = {{new CExtPaintManager, "classic"},
                  {new CExtPaintManagerXP, "xp"},
                  {new CExtPaintManagerOffice2003, "office2003"},
                  {new CExtPaintManagerStudio2005, "studio2005"}};
    for (const auto& theme : themes)
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(theme.pPM));
        m_frame.RecalcLayout();
        m_pFloat->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
        m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer floating = kxgui::CaptureScreen(m_pFloat->m_hWnd, false);
        EXPECT_FALSE(floating.IsEmpty());
        kxgui::SaveArtifact(floating, std::string("floating_frame_") + theme.pszName + ".png");
        kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd, true),
                            std::string("docked_container_") + theme.pszName + ".png");
    }
    g_PaintManager.InstallPaintManager(nullptr);
}

// A floating frame whose own message map answers the hit test.
class CClientOnlyFloatingFrame : public CExtMiniDockFrameWnd
{
protected:
    afx_msg LRESULT OnNcHitTest(CPoint) { return HTCLIENT; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClientOnlyFloatingFrame, CExtMiniDockFrameWnd)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

TEST_F(ExtMiniDockFrameWndTest, ADerivedFrameReplacesAHandlerThroughItsMessageMap)
{
    auto* pDerived = new CClientOnlyFloatingFrame;
    ASSERT_TRUE(pDerived->Create(&m_frame, CBRS_ALIGN_TOP));
    pDerived->SetWindowPos(nullptr, 100, 100, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect rc = WindowRect(pDerived);
    const CPoint ptCaption(rc.CenterPoint().x, rc.top + ::GetSystemMetrics(SM_CYFRAME) + 2);
    EXPECT_EQ(pDerived->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptCaption.x, ptCaption.y)), HTCLIENT);
    // the toolkit's own frame answers the caption
    const CRect rcFloat = WindowRect(m_pFloat);
    const CPoint ptFloatCaption(rcFloat.left + 20, rcFloat.top + ::GetSystemMetrics(SM_CYFRAME) + 2);
    EXPECT_EQ(m_pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptFloatCaption.x, ptFloatCaption.y)), HTCAPTION);
    pDerived->DestroyWindow();
}

HWND g_hWndCounted = nullptr;
int g_nPosChanging = 0;
int g_nNcPaints = 0;

LRESULT CALLBACK CountFrameMessages(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->hwnd == g_hWndCounted)
    {
        if (pMsg->message == WM_WINDOWPOSCHANGING)
            ++g_nPosChanging;
        else if (pMsg->message == WM_NCPAINT)
            ++g_nNcPaints;
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Counts the frame's position notices and non-client paints while alive.
struct FrameMessageCounter
{
    explicit FrameMessageCounter(HWND hWnd)
    {
        g_hWndCounted = hWnd;
        g_nPosChanging = g_nNcPaints = 0;
        m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, CountFrameMessages, nullptr, ::GetCurrentThreadId());
    }
    ~FrameMessageCounter() { ::UnhookWindowsHookEx(m_hHook); }
    HHOOK m_hHook;
};

TEST_F(ExtMiniDockFrameWndTest, ACaptionPutBackIsTakenAwayWithoutAnotherPositionNotice)
{
    ::SetWindowLongA(m_pFloat->m_hWnd, GWL_STYLE, m_pFloat->GetStyle() | WS_CAPTION);
    {
        FrameMessageCounter counter(m_pFloat->m_hWnd);
        m_pFloat->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        EXPECT_EQ(g_nPosChanging, 1);
    }
    EXPECT_EQ(m_pFloat->GetStyle() & WS_CAPTION, 0u);
}

TEST_F(ExtMiniDockFrameWndTest, EveryHitTestOffTheButtonsRepaintsTheCaption)
{
    const CRect rc = WindowRect(m_pFloat);
    const CPoint ptCaption(rc.left + 20, rc.top + ::GetSystemMetrics(SM_CYFRAME) + 2);
    ASSERT_EQ(m_panes[0].NcButtonsHitTest(ptCaption), HTCLIENT) << "a point off the caption buttons";
    FrameMessageCounter counter(m_pFloat->m_hWnd);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptCaption.x, ptCaption.y)), HTCAPTION);
    EXPECT_EQ(g_nNcPaints, 2);
    EXPECT_FALSE(m_panes[0].m_bNcButtonHover);
}

TEST_F(ExtMiniDockFrameWndTest, TheCaptionButtonsFollowTheMouseWhereNoTipCanShow)
{
    CExtControlBar& pane = m_panes[0];
    pane.m_bNoNcButtonTips = 1;
    ASSERT_EQ(pane.GetNcButtonsTipWnd(), nullptr);
    auto* pClose = FindButton<CExtBarNcAreaButtonClose>(pane);
    ASSERT_NE(pClose, nullptr);
    const CRect rc = WindowRect(m_pFloat);
    const CPoint ptOn = rc.TopLeft() + pClose->m_rc.CenterPoint();
    const CPoint ptOff(rc.left + 20, rc.top + ::GetSystemMetrics(SM_CYFRAME) + 2);
    // Mouse moves alone, without the hit tests that come before real ones;
    // the real cursor may have left the button hovered.
    for (const CPoint& pt : {ptOff, ptOn, ptOff})
    {
        m_pFloat->SendMessage(WM_NCMOUSEMOVE, pt == ptOn ? HTMINBUTTON : HTCAPTION, MAKELPARAM(pt.x, pt.y));
        EXPECT_EQ((pClose->m_nState & CExtBarNcAreaButton::StateHover) != 0, pt == ptOn) << pt.x << "," << pt.y;
    }
}

CExtMiniDockFrameWnd* g_pResizedFrame = nullptr;
// Set once the message is posted: the resizing may end before the played
// input looks at it again.
std::atomic<bool> g_bEndingPosted{false};

// Posts message 0x0108 to the frame once it resizes.
void CALLBACK PostEndingMessage(HWND, UINT, UINT_PTR nId, DWORD)
{
    if (g_pResizedFrame == nullptr || !g_pResizedFrame->IsResizing())
        return;
    ::KillTimer(nullptr, nId);
    g_pResizedFrame->PostMessage(0x0108);
    g_pResizedFrame = nullptr;
    g_bEndingPosted = true;
}

TEST_F(ExtMiniDockFrameWndTest, KeyMessage0x108EndsTheResizing)
{
    const CRect rcBefore = WindowRect(m_pFloat);
    CPoint pt(rcBefore.right - 1, rcBefore.CenterPoint().y);
    m_pFloat->ScreenToClient(&pt);
    g_pResizedFrame = m_pFloat;
    g_bEndingPosted = false;
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, PostEndingMessage);
    kxgui::InputScript input;
    input.MoveTo(m_pFloat->m_hWnd, pt)
        .ButtonDown()
        .Until([] { return g_bEndingPosted.load(); }, "the resizing")
        .Until([this] { return !m_pFloat->IsResizing(); }, "the end of the resizing by message 0x0108")
        .ButtonUp();
    input.Play();
    const HWND hWndFloat = m_pFloat->m_hWnd;
    EXPECT_TRUE(kxgui::PumpUntilMessage([hWndFloat](const MSG& msg)
                                        { return msg.message == WM_NCLBUTTONDOWN && msg.hwnd == hWndFloat; }));
    input.Wait();
    kxgui::PumpUntilIdle();
    if (g_pResizedFrame != nullptr)
        ::KillTimer(nullptr, nTimer);
    g_pResizedFrame = nullptr;
    EXPECT_EQ(m_pFloat->m_nResizingHT, 0u);
    EXPECT_EQ(WindowRect(m_pFloat), rcBefore);
}

// A tool bar without caption buttons: nothing covers the close-box area at
// the end of its floating frame's caption.
class CToolBarWithoutButtons : public CExtToolControlBar
{
public:
    bool CanClose(CExtControlBar*) const override { return false; }
    bool CanShowOptionsMenu(CExtControlBar*) const override { return false; }
};

TEST_F(ExtMiniDockFrameWndTest, ADoubleClickOnTheCloseBoxAreaOfTheCaptionIsIgnored)
{
    CToolBarWithoutButtons tool;
    CExtMiniDockFrameWnd* const pFloat = FloatToolBar(tool, kIdPane + 20);
    ASSERT_NE(pFloat, nullptr);
    ASSERT_FALSE(pFloat->m_rcCloseBox.IsRectEmpty());
    const CRect rcBefore = WindowRect(pFloat);
    // the double click as the frame receives it once the hit test has
    // answered that the point is on the caption
    auto doubleClick = [pFloat](CPoint ptScreen)
    {
        ASSERT_EQ(pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y)), HTCAPTION);
        pFloat->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
        kxgui::PumpUntilIdle();
    };
    doubleClick(rcBefore.TopLeft() + pFloat->m_rcCloseBox.CenterPoint());
    EXPECT_TRUE(tool.IsFloating());
    EXPECT_EQ(tool.GetParentFrame(), pFloat);
    // anywhere else on the caption it docks the tool bar
    const CPoint ptCaption(pFloat->m_rcCaption.left + 8, pFloat->m_rcCaption.CenterPoint().y);
    doubleClick(rcBefore.TopLeft() + ptCaption);
    EXPECT_FALSE(tool.IsFloating());
}

TEST_F(ExtMiniDockFrameWndTest, UnderTheMouseTheBarsOwnTimerBringsTheFrameForward)
{
    // the docked pane's floating frame, under another one
    ASSERT_TRUE(m_panes[1].FloatAt(700, 160, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    CFrameWnd* pOther = m_panes[1].GetParentFrame();
    ASSERT_NE(pOther, m_pFloat);
    pOther->BringWindowToTop();
    m_frame.SetFocus();
    auto isOnTop = [this, pOther]
    {
        for (HWND h = ::GetWindow(m_pFloat->m_hWnd, GW_HWNDPREV); h != nullptr; h = ::GetWindow(h, GW_HWNDPREV))
            if (h == pOther->m_hWnd)
                return false;
        return true;
    };
    ASSERT_FALSE(isOnTop());
    const UINT nId = static_cast<UINT>(m_panes[0].GetDlgCtrlID());
    // the cursor elsewhere: nothing changes
    kxgui::MoveMouseTo(CPoint(5, 300));
    kxgui::PumpUntilIdle();
    m_pFloat->SendMessage(WM_TIMER, nId);
    EXPECT_FALSE(isOnTop());
    // over a part of the frame the other one does not cover
    const CRect rcFloat = WindowRect(m_pFloat), rcOther = WindowRect(pOther);
    ASSERT_LT(rcFloat.left, rcOther.left);
    kxgui::MoveMouseTo(CPoint(rcFloat.left + 5, rcFloat.CenterPoint().y));
    kxgui::PumpUntilIdle();
    m_pFloat->SendMessage(WM_TIMER, nId);
    EXPECT_TRUE(isOnTop());
}

TEST_F(ExtMiniDockFrameWndTest, ResizingAFloatingToolBarMovesOnlyItsOwnFloatingPlace)
{
    CExtToolControlBar tool;
    CExtMiniDockFrameWnd* const pFloat = FloatToolBar(tool, kIdPane + 10);
    ASSERT_NE(pFloat, nullptr);
    ASSERT_NE(tool.m_pDockContext, nullptr);
    const CPoint ptMRU(-777, -555);
    tool.m_pDockContext->m_ptMRUFloatPos = ptMRU;
    // a floating size the layout will not give back: the first step of a
    // drag of the left border lays the tool bar out anew, keeping the
    // frame's right edge
    tool.m_sizeFloated = CSize(1, 1);
    const CRect rcBefore = WindowRect(pFloat);
    CPoint pt(rcBefore.left + 1, rcBefore.CenterPoint().y);
    ASSERT_EQ(pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTLEFT);
    pFloat->ScreenToClient(&pt);
    kxgui::InputScript input;
    input.MoveTo(pFloat->m_hWnd, pt)
        .ButtonDown()
        .MoveTo(pFloat->m_hWnd, pt + CSize(10, 0))
        .MoveTo(pFloat->m_hWnd, pt + CSize(20, 0))
        .ButtonUp();
    input.Play();
    const HWND hWndFloat = pFloat->m_hWnd;
    EXPECT_TRUE(kxgui::PumpUntilMessage([hWndFloat](const MSG& msg)
                                        { return msg.message == WM_NCLBUTTONDOWN && msg.hwnd == hWndFloat; }));
    input.Wait();
    kxgui::PumpUntilIdle();
    const CRect rcAfter = WindowRect(pFloat);
    ASSERT_NE(tool.m_sizeFloated, CSize(1, 1)) << "the tool bar was laid out";
    EXPECT_EQ(rcAfter.right, rcBefore.right);
    EXPECT_EQ(tool.m_ptFloatPos, rcAfter.TopLeft());
    EXPECT_EQ(tool.m_pDockContext->m_ptMRUFloatPos, ptMRU);
    tool.DestroyWindow();
}

TEST_F(ExtMiniDockFrameWndTest, TheCaptionsBarsMenuOpensAtTheCursor)
{
    ASSERT_TRUE(g_CmdManager->SetupProfile(kToolProfile, m_frame.m_hWnd));
    m_bToolProfile = true;
    const int nAnimation = g_nDefaultAnimationKind;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    const CPoint ptCursor(200, 200);
    ASSERT_TRUE(::SetCursorPos(ptCursor.x, ptCursor.y));
    // the press as it arrives after the mouse has moved on
    const CPoint ptPress = WindowRect(m_pFloat).TopLeft() + CSize(m_pFloat->m_rcCaption.left + 8, 4);
    ASSERT_NE(ptPress, ptCursor);
    m_pFloat->SendMessage(WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(ptPress.x, ptPress.y));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(IsPopupTrackingActive()) << "the bars menu of the floating frame's caption";
    CExtPopupMenuWnd* pShown = CExtPopupMenuTracker::Instance().GetTopPopup();
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(WindowRect(pShown).TopLeft(), ptCursor);
    CloseActivePopupTree();
    g_nDefaultAnimationKind = nAnimation;
    kxgui::PumpUntilIdle();
}

// A floating frame derived to watch the mouse captures, which can start
// its resizing by a border itself.
class CCapturingFloatingFrame : public CCapturingSink<CExtMiniDockFrameWnd>
{
public:
    using CExtMiniDockFrameWnd::StartResizing;
};

TEST_F(ExtMiniDockFrameWndTest, ResizingAsksTheDerivedFrameForTheCapture)
{
    auto* pFrame = new CCapturingFloatingFrame;
    ASSERT_TRUE(pFrame->Create(&m_frame, CBRS_ALIGN_TOP));
    pFrame->SetWindowPos(nullptr, 100, 100, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // the quit ends the resizing at its first look at the queue
    ::PostQuitMessage(7);
    pFrame->StartResizing(HTRIGHT);
    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(pFrame->IsResizing());
    EXPECT_EQ(pFrame->m_nCaptures, 1);
    EXPECT_EQ(pFrame->m_hWndCaptured, pFrame->m_hWnd);
    pFrame->DestroyWindow();
}

} // namespace
