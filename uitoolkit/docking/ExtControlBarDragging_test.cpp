// Dragging a pane by its caption with real input: a click is no drag, Esc
// cancels a running drag, and so does the program's quit; a whole outline
// drag onto another pane's side ends in the layout it showed.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace control_bar_dragging_test
{

const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 72;

// Notes what the drag looked like from inside.
class CWatchedPane : public CExtControlBar
{
public:
    void OnDragStarted() override
    {
        CExtControlBar::OnDragStarted();
        ++m_nStarted;
    }
    bool HandleMouseMove(UINT nFlags, POINT ptClient) override
    {
        if (m_bDragging && m_hCaptureTaker != nullptr)
        {
            // This one move is not the pane's, and meanwhile another window
            // took the mouse.
            ::SetCapture(m_hCaptureTaker);
            m_hCaptureTaker = nullptr;
            m_nStepsAtRefusal = m_nDragSteps;
            m_bRefused = true;
            return false;
        }
        if (m_bDragging)
        {
            ++m_nDragSteps;
            if (nFlags == VK_CONTROL && ++m_nCtrlMoves > kCtrlMovesLimit)
                StopDragging(true); // a loop that meets the key again and again ends here
            m_pDraggedDuringDrag = GetDraggedBar();
            m_bCaptureDuringDrag = ::GetCapture() == m_hWnd;
            if (m_nQuitCode != 0)
            {
                ::PostQuitMessage(m_nQuitCode);
                m_nQuitCode = 0;
            }
            if (m_onFirstStep)
            {
                auto onStep = std::move(m_onFirstStep);
                m_onFirstStep = nullptr;
                onStep();
            }
        }
        return CExtControlBar::HandleMouseMove(nFlags, ptClient);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_CONTROL)
            ++m_nCtrlPressesPreTranslated;
        return CExtControlBar::PreTranslateMessage(pMsg);
    }
    HWND SetCapture(HWND hWnd) override
    {
        ++m_nCaptureCalls;
        return CExtMouseCaptureSink::SetCapture(hWnd);
    }
    void OnDragFinished(const InternalDraggingState_t& shown, const InternalDraggingState_t& computed,
                        bool bCancelled) override
    {
        CExtControlBar::OnDragFinished(shown, computed, bCancelled);
        m_bFinishedCancelled = bCancelled;
        ++m_nFinished;
    }

    static constexpr int kCtrlMovesLimit = 20;
    // Steps of the drag, and the moves the drag loop posts for a Ctrl press.
    std::atomic<int> m_nDragSteps{0};
    std::atomic<int> m_nCtrlMoves{0};
    // Posted as the program's quit at the first step of a drag.
    int m_nQuitCode = 0;
    // Run inside the drag loop at the first step of a drag.
    std::function<void()> m_onFirstStep;
    int m_nCaptureCalls = 0;
    int m_nCtrlPressesPreTranslated = 0;
    // Given the mouse at the next step of a drag, which the pane then
    // does not take.
    HWND m_hCaptureTaker = nullptr;
    std::atomic<bool> m_bRefused{false};
    int m_nStepsAtRefusal = 0;
    int m_nStarted = 0;
    int m_nFinished = 0;
    bool m_bFinishedCancelled = false;
    bool m_bCaptureDuringDrag = false;
    CExtControlBar* m_pDraggedDuringDrag = nullptr;
};

// The pane's content, which has the focus during a drag: counts the Ctrl
// presses that reach it.
class CKeyCountingWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN && wParam == VK_CONTROL)
            ++m_nCtrlPresses;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_nCtrlPresses = 0;
};

class ExtControlBarDraggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 800, 600)));
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(m_pane.Create("Pane", &m_frame, kIdPane, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        m_pane.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(m_child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                     CRect(0, 0, 10, 10), &m_pane, 1));
        auto* pOuter = static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP));
        pOuter->GetCircleDockBar(1)->DockControlBar(&m_pane, nullptr);
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
        m_frame.SetFocus();
        ASSERT_FALSE(m_pane.m_rectCaption.IsRectEmpty());
    }
    void TearDown() override
    {
        // also after a test that stopped half way, so that the next one
        // starts with the user's own docking style
        CExtControlBar::g_nDockingStyle = -1;
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // The caption's centre in the frame's client coordinates, dx pixels on.
    POINT CaptionPoint(int dx = 0)
    {
        CRect rcWindow;
        m_pane.GetWindowRect(&rcWindow);
        CPoint pt = rcWindow.TopLeft() + m_pane.m_rectCaption.CenterPoint();
        pt.x += dx;
        m_frame.ScreenToClient(&pt);
        return pt;
    }
    // Presses on the caption and moves on along it until the drag's start
    // detection has taken the move; the script goes on from there.
    kxgui::InputScript& PressAndMoveOnTheCaption(kxgui::InputScript& input)
    {
        return input.MoveTo(m_frame.m_hWnd, CaptionPoint())
            .ButtonDown()
            .MoveTo(m_frame.m_hWnd, CaptionPoint(10))
            .UntilMoveTaken("the first move taken by the drag's start detection");
    }
    // Pumps the played input until the button release has been handled
    // here or has ended the drag inside its loop.
    bool PumpUntilButtonUp()
    {
        return kxgui::PumpUntilMessage(
            [this](const MSG& msg)
            {
                const bool bPress = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
                return msg.message == WM_LBUTTONUP || (bPress && m_pane.m_nFinished > 0);
            });
    }
    // Plays the script and pumps until its release has been handled, the
    // script has ended and what it left queued has been handled.
    void PlayToTheRelease(kxgui::InputScript& input)
    {
        input.Play();
        ASSERT_TRUE(PumpUntilButtonUp()) << "the button release, handled here or by the drag loop";
        input.Wait();
        kxgui::PumpUntilIdle();
    }
    void ExpectNoDragLeft()
    {
        EXPECT_EQ(CExtControlBar::GetDraggedBar(), nullptr);
        EXPECT_TRUE(CExtControlBar::g_DragStateShown.m_bEmpty);
        EXPECT_TRUE(CExtControlBar::g_DragStateNew.m_bEmpty);
        EXPECT_NE(::GetCapture(), m_pane.m_hWnd);
        EXPECT_FALSE(m_pane.m_bDragging);
        // the step timer is gone
        EXPECT_FALSE(::KillTimer(m_pane.m_hWnd, 0x1004));
    }

    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CWatchedPane m_pane;
    CKeyCountingWnd m_child;
};

TEST_F(ExtControlBarDraggingTest, ClickOnTheCaptionFocusesTheChildAndStartsNoDrag)
{
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, CaptionPoint()).ButtonDown().ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 0);
    EXPECT_EQ(::GetFocus(), m_child.m_hWnd);
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, EscapeCancelsARunningDrag)
{
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input).MoveTo(m_frame.m_hWnd, CaptionPoint(20)).Key(VK_ESCAPE).ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_EQ(m_pane.m_pDraggedDuringDrag, &m_pane);
    EXPECT_TRUE(m_pane.m_bCaptureDuringDrag);
    EXPECT_EQ(m_pane.m_nFinished, 1);
    EXPECT_TRUE(m_pane.m_bFinishedCancelled);
    ExpectNoDragLeft();
}

// Pressing Ctrl during a drag makes the loop take one fresh step at once;
// the key itself is handled once, like any other.
TEST_F(ExtControlBarDraggingTest, ACtrlPressDuringADragGivesOneFreshStep)
{
    CExtControlBar::g_nDockingStyle = 0;
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input)
        .MoveTo(m_frame.m_hWnd, CaptionPoint(20))
        .Until([this] { return m_pane.m_nDragSteps > 0; }, "the drag's first step")
        .KeyDown(VK_CONTROL)
        .Until([this] { return m_pane.m_nCtrlMoves > 0; }, "the move the drag loop posts for the Ctrl press")
        .KeyUp(VK_CONTROL)
        .Key(VK_ESCAPE)
        .ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_EQ(m_pane.m_nCtrlMoves, 1);
    EXPECT_EQ(m_child.m_nCtrlPresses, 1);
    EXPECT_EQ(m_pane.m_nCtrlPressesPreTranslated, 1) << "the windows around the focus saw the key first";
    ExpectNoDragLeft();
}

// A move the pane does not take is handled as any other message of the
// drag: with the mouse gone to another window the drag ends there.
TEST_F(ExtControlBarDraggingTest, AMoveThePaneDoesNotTakeEndsTheDragOnceTheMouseIsElsewhere)
{
    CExtControlBar::g_nDockingStyle = 0;
    m_pane.m_onFirstStep = [this] { m_pane.m_hCaptureTaker = m_frame.m_hWnd; };
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input)
        .MoveTo(m_frame.m_hWnd, CaptionPoint(20))
        .Until([this] { return m_pane.m_bRefused.load(); }, "the move the pane did not take")
        .MoveTo(m_frame.m_hWnd, CaptionPoint(40))
        .ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    ::ReleaseCapture();
    EXPECT_TRUE(m_pane.m_bRefused);
    EXPECT_EQ(m_pane.m_nFinished, 1);
    EXPECT_TRUE(m_pane.m_bFinishedCancelled);
    EXPECT_EQ(m_pane.m_nDragSteps, m_pane.m_nStepsAtRefusal) << "no step after the move that was not taken";
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, ReleaseEndsTheDrag)
{
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input).MoveTo(m_frame.m_hWnd, CaptionPoint(20)).ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_FALSE(m_pane.m_bFinishedCancelled);
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, APressHandledAfterTheCursorStoppedIsAClick)
{
    // All sent before anything is pumped: the cursor already stands at its
    // last place when the press is handled, and no move follows from there.
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, CaptionPoint()).ButtonDown().MoveTo(m_frame.m_hWnd, CaptionPoint(3)).ButtonUp();
    input.Send();
    ASSERT_TRUE(PumpUntilButtonUp()) << "the button release, handled here or by the drag loop";
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_pane.m_nStarted, 0);
    EXPECT_EQ(::GetFocus(), m_child.m_hWnd);
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, TheDragTakesTheCaptureThroughTheBarsOwnSink)
{
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input).MoveTo(m_frame.m_hWnd, CaptionPoint(20)).ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_GE(m_pane.m_nCaptureCalls, 1);
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, ACancelModeSentInsideTheLoopEndsTheDragCancelled)
{
    CExtControlBar::g_nDockingStyle = 0;
    const std::string sLayout = DumpDockLayout(&m_frame);
    m_pane.m_onFirstStep = [this] { m_pane.SendMessage(WM_CANCELMODE); };
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input)
        .MoveTo(m_frame.m_hWnd, CaptionPoint(200))
        .MoveTo(m_frame.m_hWnd, CaptionPoint(210))
        .ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_EQ(m_pane.m_nFinished, 1);
    EXPECT_TRUE(m_pane.m_bFinishedCancelled);
    ExpectNoDragLeft();
    EXPECT_EQ(DumpDockLayout(&m_frame), sLayout) << "the pane stays where it was";
}

TEST_F(ExtControlBarDraggingTest, ANonClientReleaseSentInsideTheLoopLeavesTheDragRunning)
{
    CExtControlBar::g_nDockingStyle = 0;
    CExtControlBar* pDraggedAfter = nullptr;
    bool bDraggingAfter = false;
    m_pane.m_onFirstStep = [&]
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        m_pane.SendMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(pt.x, pt.y));
        pDraggedAfter = CExtControlBar::GetDraggedBar();
        bDraggingAfter = m_pane.m_bDragging;
    };
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input).MoveTo(m_frame.m_hWnd, CaptionPoint(20)).Key(VK_ESCAPE).ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(pDraggedAfter, &m_pane);
    EXPECT_TRUE(bDraggingAfter);
    EXPECT_EQ(m_pane.m_nFinished, 1);
    EXPECT_TRUE(m_pane.m_bFinishedCancelled) << "Esc ended it, not the release";
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, APaneFloatingInTheFrameworksFloatingFrameDragsItself)
{
    m_frame.m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    m_frame.FloatControlBar(&m_pane, CPoint(300, 300));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(m_pane.IsFloating());
    CFrameWnd* pFloatFrame = m_pane.GetParentFrame();
    ASSERT_NE(pFloatFrame, nullptr);
    ASSERT_FALSE(pFloatFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
    // the press lands on the pane itself, not on a child over its client area
    m_child.DestroyWindow();
    HWND hFocusAtStart = nullptr;
    m_pane.m_onFirstStep = [&] { hFocusAtStart = ::GetFocus(); };
    CRect rcClient;
    m_pane.GetClientRect(&rcClient);
    m_pane.ClientToScreen(&rcClient);
    CPoint pt = rcClient.CenterPoint();
    m_frame.ScreenToClient(&pt);
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, pt)
        .ButtonDown()
        .MoveTo(m_frame.m_hWnd, pt + CSize(10, 0))
        .UntilMoveTaken("the first move taken by the drag's start detection")
        .MoveTo(m_frame.m_hWnd, pt + CSize(20, 0))
        .Key(VK_ESCAPE)
        .ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_EQ(hFocusAtStart, m_pane.m_hWnd) << "the pane took the focus";
    ExpectNoDragLeft();
}

TEST_F(ExtControlBarDraggingTest, QuitDuringADragEndsItAndReachesTheCallersLoop)
{
    const int kQuitCode = 7;
    m_pane.m_nQuitCode = kQuitCode;
    kxgui::InputScript input;
    PressAndMoveOnTheCaption(input).MoveTo(m_frame.m_hWnd, CaptionPoint(20)).ButtonUp();
    input.Play();
    // The press runs the whole drag inside its dispatch; the quit it passes
    // on must come out here, once.
    bool bQuit = false;
    WPARAM nCode = 0;
    for (int nPoll = 0; nPoll < 500 && !bQuit; ++nPoll)
    {
        MSG msg;
        while (!bQuit && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                bQuit = true;
                nCode = msg.wParam;
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (!bQuit)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    input.Wait();
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(bQuit);
    EXPECT_EQ(nCode, static_cast<WPARAM>(kQuitCode));
    EXPECT_EQ(m_pane.m_nStarted, 1);
    EXPECT_EQ(m_pane.m_nFinished, 1);
    EXPECT_TRUE(m_pane.m_bFinishedCancelled);
    ExpectNoDragLeft();
    MSG msg;
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ExtControlBarDraggingTest, CursorFollowsWhatTheBarDoes)
{
    struct Case
    {
        const char* pszWhat;
        bool bFixed, bDragging, bRowResizing, bInRowResizing;
        int nShift;
        HCURSOR hExpected;
    };
    const Case cases[] = {
        {"pane dragged", false, true, false, false, 0, CExtControlBar::g_hCursorArrow},
        {"fixed bar along a row", true, true, false, false, 1, CExtControlBar::g_hCursorSizeWE},
        {"fixed bar along a column", true, true, false, false, 2, CExtControlBar::g_hCursorSizeNS},
        {"fixed bar elsewhere", true, true, false, false, 0, CExtControlBar::g_hCursorSizeAll},
        {"row resized", false, false, true, false, 0, CExtControlBar::g_hCursorSizeNS},
        {"resized in its row", false, false, false, true, 0, CExtControlBar::g_hCursorSizeWE},
        {"over the caption", false, false, false, false, 0, CExtControlBar::g_hCursorSizeAll},
    };
    CPoint ptCaption = CaptionPoint();
    m_frame.ClientToScreen(&ptCaption);
    m_pane.ScreenToClient(&ptCaption);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        m_pane.m_bFixedMode = c.bFixed;
        m_pane.m_bDragging = c.bDragging;
        m_pane.m_bRowResizing = c.bRowResizing;
        m_pane.m_bInRowResizing = c.bInRowResizing;
        CExtControlBar::g_DragStateShown.m_nShift = c.nShift;
        ::SetCursor(nullptr);
        m_pane.SetCursorForPoint(ptCaption);
        EXPECT_EQ(::GetCursor(), c.hExpected);
    }
    m_pane.m_bFixedMode = m_pane.m_bDragging = m_pane.m_bRowResizing = m_pane.m_bInRowResizing = false;
    CExtControlBar::g_DragStateShown.m_nShift = 0;
    // a bar that may not move shows the plain arrow over its caption
    CExtControlBar::g_bLockAllBars = true;
    ::SetCursor(nullptr);
    m_pane.SetCursorForPoint(ptCaption);
    CExtControlBar::g_bLockAllBars = false;
    EXPECT_EQ(::GetCursor(), CExtControlBar::g_hCursorArrow);
}

// A second pane docked on the frame's left, the target of whole drags.
class ExtControlBarDragOntoPaneTest : public ExtControlBarDraggingTest
{
protected:
    void SetUp() override
    {
        ExtControlBarDraggingTest::SetUp();
        CExtControlBar::g_nDockingStyle = 0;
        ASSERT_TRUE(m_target.Create("Target", &m_frame, kIdPane + 1, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
        m_target.EnableDocking(CBRS_ALIGN_ANY);
        m_target.m_sizeDockedV = CSize(300, 400);
        auto* pLeft = static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_LEFT));
        pLeft->GetCircleDockBar(1)->DockControlBar(&m_target, nullptr);
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // A point of the target's window in the frame's client coordinates,
    // nInset pixels in from its left edge, half way down.
    POINT TargetLeftPoint(int nInset)
    {
        CRect rc;
        m_target.GetWindowRect(&rc);
        CPoint pt(rc.left + nInset, rc.CenterPoint().y);
        m_frame.ScreenToClient(&pt);
        return pt;
    }

    CExtControlBar m_target;
};

TEST_F(ExtControlBarDragOntoPaneTest, AnOutlineDragOntoTheLeftHalfOfAPaneSplitsItsSlot)
{
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, CaptionPoint())
        .ButtonDown()
        .MoveTo(m_frame.m_hWnd, CaptionPoint(20))
        .UntilMoveTaken("the first move taken by the drag's start detection")
        .MoveTo(m_frame.m_hWnd, TargetLeftPoint(12))
        .MoveTo(m_frame.m_hWnd, TargetLeftPoint(10))
        .ButtonUp();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease(input));
    EXPECT_EQ(m_pane.m_nFinished, 1);
    EXPECT_FALSE(m_pane.m_bFinishedCancelled);
    ExpectNoDragLeft();
    // the target's slot holds a container with the dragged pane before it
    EXPECT_EQ(DumpDockLayout(&m_frame), "top 59419 circle 0 CExtDockOuterBar\n"
                                        "top 59419 circle 1 CExtDockBar\n"
                                        "bottom 59422 circle 0 CExtDockOuterBar\n"
                                        "bottom 59422 circle 1 CExtDockBar\n"
                                        "left 59420 circle 0 CExtDockOuterBar\n"
                                        "left 59420 circle 1 CExtDockBar\n"
                                        "  row 59419\n"
                                        "    CExtDockDynBar\n"
                                        "      row 59464 59465\n"
                                        "right 59421 circle 0 CExtDockOuterBar\n"
                                        "right 59421 circle 1 CExtDockBar\n");
    CRect rcDragged, rcTarget;
    m_pane.GetWindowRect(&rcDragged);
    m_target.GetWindowRect(&rcTarget);
    EXPECT_LE(rcDragged.right, rcTarget.left);
    EXPECT_EQ(rcDragged.top, rcTarget.top);
    EXPECT_EQ(rcDragged.bottom, rcTarget.bottom);
}

} // namespace
