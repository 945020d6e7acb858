// Tearing a menu off by its tear-off bar under a frame with the framework's
// docking: an owner that ignores the notification, a bar floated at the
// cursor, the menu coming back in the start area, the end by a button or a
// key, and a picture of the torn-off bar; under the toolkit's docking the
// bar floats in the toolkit's own floating frame and docks back as any bar.
// The drag loop sees input only through the menu hooks, so each step is real
// input sent from a thread timer: a timer message comes only once the input
// before it was handled.
#include "framework/win/AfxRes.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace popup_menu_tear_off_test
{

using TEAROFF = CExtPopupMenuWnd::TEAROFFNOTIFICATON;

// An owner's notification takes the start-area question with the point as
// the drag loop hands it over.
static_assert(std::is_same_v<decltype(&TEAROFF::IsInStartArea), bool (TEAROFF::*)(POINT) const>);
struct CWholeMenuStartArea : TEAROFF
{
    using TEAROFF::TEAROFF;
    bool IsInStartArea(POINT) const override { return true; }
};

const UINT kIdBar = 0xE900;

class CTearOffBar : public CExtControlBar
{
public:
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(180, 40) : CSize(40, 180); }
    CSize CalcDynamicLayout(int, DWORD dwMode) override { return CalcFixedLayout(FALSE, (dwMode & LM_HORZ) != 0); }
};

// What the owner saw at one drag step.
struct Step
{
    bool bMenuVisible;
    bool bBarVisible;
    bool bBarFloating;
    CPoint ptCursor;
    CPoint ptFrame;
};

// Answers the tear-off with its bar (unless told to ignore it) and records
// every notification.
class CTearOffFrame : public CFrameWnd
{
public:
    bool m_bSupplyBar = true;
    // a window of the owner's own supplied in place of the bar, which the
    // owner itself brings to the cursor at each drag step
    HWND m_hWndOwnSubstitute = nullptr;
    std::vector<int> m_codes;
    // the float position of the active tear-off each time a menu painted
    std::vector<CRect> m_floatPosAtPaint;
    std::vector<Step> m_steps;
    int m_nWheels = 0;
    // runs at each drag step's notice once it is recorded
    std::function<void(TEAROFF*)> m_onStep;
    // the menu paints counted while set
    bool m_bCountPaints = false;
    int m_nPaints = 0;
    CTearOffBar m_bar;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEWHEEL)
            ++m_nWheels;
        if (message == CExtPopupMenuWnd::g_nMsgPopupDrawBackground && m_bCountPaints)
            ++m_nPaints;
        if (message == CExtPopupMenuWnd::g_nMsgPopupDrawBackground && TEAROFF::g_pActive != nullptr)
            m_floatPosAtPaint.push_back(TEAROFF::g_pActive->m_rcCustomFloatPos);
        if (message != CExtPopupMenuWnd::g_nMsgTearOff)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        auto* pNotify = reinterpret_cast<TEAROFF*>(wParam);
        m_codes.push_back(pNotify->m_nCode);
        if (pNotify->m_nCode == TEAROFF::CODE_START && m_bSupplyBar)
            pNotify->m_hWndSubstituteBar = m_hWndOwnSubstitute != nullptr ? m_hWndOwnSubstitute : m_bar.GetSafeHwnd();
        if (pNotify->m_nCode == TEAROFF::CODE_STEP && m_hWndOwnSubstitute != nullptr)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            ::SetWindowPos(m_hWndOwnSubstitute, nullptr, pt.x - 30, pt.y - 10, 220, 140,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        if (pNotify->m_nCode == TEAROFF::CODE_STEP)
        {
            Step step{::IsWindowVisible(pNotify->m_hWndMenu) != FALSE, m_bar.IsWindowVisible() != FALSE,
                      m_bar.IsFloating() != FALSE, CPoint(), CPoint()};
            ::GetCursorPos(&step.ptCursor);
            if (step.bBarFloating)
            {
                CRect rc;
                m_bar.GetParentFrame()->GetWindowRect(&rc);
                step.ptFrame = rc.TopLeft();
            }
            m_steps.push_back(step);
            if (m_onStep)
                m_onStep(pNotify);
        }
        return 0;
    }
};

// Runs one step per tick of a thread timer until all have run. A step that
// starts the drag loop returns at once; the loop then runs the later ticks.
// Should the steps stall or the drag not end after them, the test fails and
// the drag is ended by a release and Escape.
void RunSteps(std::vector<std::function<void()>> steps)
{
    {
        kxgui::LoopSteps loop([] { kxgui::InputScript().ButtonUp().Key(VK_ESCAPE).Send(); });
        const size_t nSteps = steps.size();
        for (size_t i = 0; i < nSteps; ++i)
            loop.When("drag step " + std::to_string(i + 1) + " of " + std::to_string(nSteps), nullptr,
                      std::move(steps[i]));
        EXPECT_TRUE(kxgui::PumpUntil([&loop] { return loop.AllRan() || loop.TimedOut(); }))
            << "the drag steps did not all run";
    }
    kxgui::PumpUntilIdle();
}

class PopupMenuTearOffTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        m_pFrame = new CTearOffFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "tear-off", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
        if (m_bToolkitDocking)
            ASSERT_TRUE(CExtControlBar::EnableFrameDocking(m_pFrame));
        else
            m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(m_pFrame->m_bar.Create("Torn off", m_pFrame, kIdBar, WS_CHILD | CBRS_TOP));
        m_pFrame->m_bar.EnableDocking(CBRS_ALIGN_ANY);
        if (m_bToolkitDocking)
            static_cast<CExtDockBar*>(m_pFrame->GetControlBar(AFX_IDW_DOCKBAR_TOP))
                ->GetCircleDockBar(1)
                ->DockControlBar(&m_pFrame->m_bar, nullptr);
        else
            m_pFrame->DockControlBar(&m_pFrame->m_bar, AFX_IDW_DOCKBAR_TOP);
        m_pFrame->ShowControlBar(&m_pFrame->m_bar, FALSE, FALSE);
        m_pFrame->ShowWindow(SW_SHOW);
        kxgui::Activate(m_pFrame->GetSafeHwnd());
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
        g_nDefaultAnimationKind = m_nOldAnimationKind;
        m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // A menu with a tear-off bar, tracked at (100, 100).
    CExtPopupMenuWnd* Track()
    {
        auto* pMenu = new CExtPopupMenuWnd;
        pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd());
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        pMenu->ItemInsertCommand(11, -1, "&Beta");
        if (!pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_TEAR_OFF | CExtPopupMenuWnd::TRACK_NO_ANIMATION, 100, 100))
            return nullptr;
        // even a menu shown without an animation finishes on a timer step
        if (!kxtest::WaitForPopupAnimations())
        {
            ADD_FAILURE() << "the popup animations never ended";
            return nullptr;
        }
        kxgui::PumpUntilIdle();
        return pMenu;
    }
    static CPoint TearOffBarPoint(CExtPopupMenuWnd* pMenu)
    {
        CRect rc;
        pMenu->ItemGetRect(CExtPopupMenuWnd::IDX_TEAR_OFF, rc, false);
        return rc.CenterPoint();
    }
    static bool IsTracked() { return CExtPopupMenuTracker::Instance().GetTopPopup() != nullptr; }

    // Presses on the tear-off bar, moves to each point (client points of the
    // menu) and releases the button at the last.
    static void Drag(CExtPopupMenuWnd* pMenu, const std::vector<CPoint>& path)
    {
        const HWND hWndMenu = pMenu->GetSafeHwnd();
        std::vector<std::function<void()>> steps;
        steps.push_back([=]() { kxgui::InputScript().MoveTo(hWndMenu, TearOffBarPoint(pMenu)).Send(); });
        steps.push_back([]() { kxgui::InputScript().ButtonDown().Send(); });
        for (const CPoint& pt : path)
            steps.push_back([=]() { kxgui::InputScript().MoveTo(hWndMenu, pt).Send(); });
        steps.push_back([]() { kxgui::InputScript().ButtonUp().Send(); });
        RunSteps(std::move(steps));
    }

    CWinApp m_app{"Kestrelux"};
    CTearOffFrame* m_pFrame = nullptr;
    // the frame docks its bars in the toolkit's dock bars, not the framework's
    bool m_bToolkitDocking = false;
    const int m_nOldAnimationKind = g_nDefaultAnimationKind;
};

TEST_F(PopupMenuTearOffTest, AnOwnerThatIgnoresTheNoticeLeavesTheMenuAsItWas)
{
    m_pFrame->m_bSupplyBar = false;
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    CRect rcBefore;
    pMenu->GetWindowRect(&rcBefore);
    Drag(pMenu, {CPoint(250, 200), CPoint(300, 260)});
    ASSERT_TRUE(IsTracked());
    CRect rcAfter;
    pMenu->GetWindowRect(&rcAfter);
    EXPECT_EQ(rcAfter, rcBefore);
    EXPECT_TRUE(pMenu->IsWindowVisible());
    EXPECT_EQ(pMenu->ItemGetCount(), 2);
    EXPECT_EQ(m_pFrame->m_codes, std::vector<int>{TEAROFF::CODE_START});
    EXPECT_FALSE(m_pFrame->m_bar.IsVisible());
    EXPECT_EQ(TEAROFF::g_pActive, nullptr);
}

TEST_F(PopupMenuTearOffTest, TheBarFloatsAtTheCursorAndTheTreeClosesWhenTheMenuStaysHidden)
{
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    Drag(pMenu, {CPoint(200, 150), CPoint(260, 210)});
    EXPECT_FALSE(IsTracked());
    ASSERT_TRUE(m_pFrame->m_bar.IsFloating());
    EXPECT_TRUE(m_pFrame->m_bar.IsWindowVisible());
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    CRect rcFrame;
    m_pFrame->m_bar.GetParentFrame()->GetWindowRect(&rcFrame);
    EXPECT_EQ(rcFrame.TopLeft(), ptCursor - CSize(30, 10));
    ASSERT_FALSE(m_pFrame->m_steps.empty());
    const Step& last = m_pFrame->m_steps.back();
    EXPECT_FALSE(last.bMenuVisible);
    EXPECT_EQ(last.ptFrame, last.ptCursor - CSize(30, 10));
    EXPECT_EQ(m_pFrame->m_codes.front(), TEAROFF::CODE_START);
    EXPECT_EQ(m_pFrame->m_codes.back(), TEAROFF::CODE_END);
    EXPECT_EQ(TEAROFF::g_pActive, nullptr);
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_pFrame->m_bar.GetParentFrame()->GetSafeHwnd(), false),
                        "menu_torn_off_bar.png");
}

TEST_F(PopupMenuTearOffTest, BackInTheStartAreaTheMenuShowsAgainAndStaysOpen)
{
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    const CPoint ptBar = TearOffBarPoint(pMenu);
    Drag(pMenu, {CPoint(220, 180), ptBar + CSize(2, 2)});
    ASSERT_TRUE(IsTracked());
    EXPECT_TRUE(pMenu->IsWindowVisible());
    EXPECT_FALSE(m_pFrame->m_bar.IsWindowVisible());
    EXPECT_FALSE(m_pFrame->m_bar.GetParentFrame()->IsWindowVisible());
    bool bHiddenOnTheWay = false;
    for (const Step& step : m_pFrame->m_steps)
        bHiddenOnTheWay = bHiddenOnTheWay || (!step.bMenuVisible && step.bBarVisible && step.bBarFloating);
    EXPECT_TRUE(bHiddenOnTheWay);
    EXPECT_EQ(m_pFrame->m_codes.back(), TEAROFF::CODE_END);
}

TEST_F(PopupMenuTearOffTest, AKeyEndsTheDragAndTheWheelIsSwallowed)
{
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    const HWND hWndMenu = pMenu->GetSafeHwnd();
    std::vector<std::function<void()>> steps;
    steps.push_back([=]() { kxgui::InputScript().MoveTo(hWndMenu, TearOffBarPoint(pMenu)).Send(); });
    steps.push_back([]() { kxgui::InputScript().ButtonDown().Send(); });
    steps.push_back([=]() { kxgui::InputScript().MoveTo(hWndMenu, CPoint(240, 200)).Send(); });
    steps.push_back(
        []()
        {
            INPUT wheel = {};
            wheel.type = INPUT_MOUSE;
            wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
            wheel.mi.mouseData = static_cast<DWORD>(WHEEL_DELTA);
            ::SendInput(1, &wheel, sizeof(wheel));
        });
    steps.push_back([]() { kxgui::InputScript().KeyDown(VK_SHIFT).Send(); });
    steps.push_back([]() { kxgui::InputScript().KeyUp(VK_SHIFT).ButtonUp().Send(); });
    RunSteps(std::move(steps));
    EXPECT_EQ(m_pFrame->m_nWheels, 0);
    EXPECT_FALSE(IsTracked());
    EXPECT_TRUE(m_pFrame->m_bar.IsFloating());
    EXPECT_EQ(m_pFrame->m_codes.back(), TEAROFF::CODE_END);
    EXPECT_EQ(TEAROFF::g_pActive, nullptr);
}

// A notification that records the wheel its hook entry is given.
class CWheelRecordingTearOff : public TEAROFF
{
public:
    using TEAROFF::TEAROFF;
    bool OnHookMouseWheel(UINT message, LPARAM lParam) override
    {
        m_nMessage = message;
        m_lParam = lParam;
        return TEAROFF::OnHookMouseWheel(message, lParam);
    }
    UINT m_nMessage = 0;
    LPARAM m_lParam = 0;
};

TEST_F(PopupMenuTearOffTest, TheWheelEntryTakesTheMouseHooksOwnParameter)
{
    CExtPopupMenuWnd menu;
    CWheelRecordingTearOff tearOff(&menu, CPoint(10, 20));
    MOUSEHOOKSTRUCT hook = {};
    hook.pt = CPoint(123, 45);
    const LPARAM lParam = reinterpret_cast<LPARAM>(&hook);
    TEAROFF::g_pActive = &tearOff;
    const LRESULT lResult = CExtPopupMenuTracker::MouseHookProc(HC_ACTION, WM_MOUSEWHEEL, lParam);
    TEAROFF::g_pActive = nullptr;
    EXPECT_EQ(lResult, 1); // eaten
    EXPECT_EQ(tearOff.m_nMessage, UINT(WM_MOUSEWHEEL));
    ASSERT_EQ(tearOff.m_lParam, lParam);
    EXPECT_EQ(CPoint(reinterpret_cast<const MOUSEHOOKSTRUCT*>(tearOff.m_lParam)->pt), CPoint(123, 45));
}

// A derived drag loop may return with its notification still active; the
// hooks must not reach it once it is gone.
TEST_F(PopupMenuTearOffTest, ANotificationGoneWhileActiveIsNoLongerOfferedInput)
{
    CExtPopupMenuWnd menu;
    {
        CWheelRecordingTearOff tearOff(&menu, CPoint(10, 20));
        TEAROFF::g_pActive = &tearOff;
    }
    EXPECT_EQ(TEAROFF::g_pActive, nullptr);
}

TEST_F(PopupMenuTearOffTest, AnyButtonPressedOnTheBarStartsTheTearOff)
{
    m_pFrame->m_bSupplyBar = false;
    const struct
    {
        UINT Message;
        size_t Starts;
    } cases[] = {{WM_LBUTTONDOWN, 1}, {WM_RBUTTONDOWN, 1}, {WM_NCMBUTTONDOWN, 1}, {WM_RBUTTONUP, 0}, {WM_LBUTTONUP, 0}};
    for (const auto& c : cases)
    {
        m_pFrame->m_codes.clear();
        CExtPopupMenuWnd* pMenu = Track();
        ASSERT_NE(pMenu, nullptr);
        bool bPassOn = false;
        EXPECT_TRUE(pMenu->OnMouseClick(c.Message, TearOffBarPoint(pMenu), bPassOn)) << std::hex << c.Message;
        kxgui::PumpUntilIdle();
        EXPECT_EQ(m_pFrame->m_codes.size(), c.Starts) << std::hex << c.Message;
        EXPECT_TRUE(IsTracked()) << std::hex << c.Message;
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

// A window that prints itself pure red, standing in for a torn-off bar.
LRESULT CALLBACK RedWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PRINTCLIENT || message == WM_ERASEBKGND)
    {
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        const HBRUSH hBrush = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, hBrush);
        ::DeleteObject(hBrush);
        return 1;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

HWND CreateRedWindow(const CRect& rcScreen)
{
    static const ATOM atom = []
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RedWndProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "KxTearOffRedBar";
        return ::RegisterClassA(&wc);
    }();
    if (atom == 0)
        return nullptr;
    return ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "KxTearOffRedBar", "", WS_POPUP | WS_VISIBLE,
                             rcScreen.left, rcScreen.top, rcScreen.Width(), rcScreen.Height(), nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}

TEST_F(PopupMenuTearOffTest, TheActiveTearOffsBarIsComposedIntoTheMenuShadowAtItsFloatPosition)
{
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    const int s = pMenu->GetEdgeExtent();
    ASSERT_GT(s, 0);
    CRect rcClient;
    pMenu->GetClientRect(&rcClient);
    CRect rcWndScreen;
    pMenu->GetWindowRect(&rcWndScreen);
    // the bar's float position covers the right half of the menu and its
    // shadows; its own window lies away from the menu
    const CRect rcOverShadow(rcWndScreen.CenterPoint().x, rcWndScreen.top - 20, rcWndScreen.right + 40,
                             rcWndScreen.bottom + 40);
    const HWND hWndBar = CreateRedWindow(CRect(CPoint(800, 600), rcOverShadow.Size()));
    ASSERT_NE(hWndBar, nullptr);
    // a pixel of the right shadow band, clear of its rounded ends
    const CPoint ptBand(rcClient.right + s / 2, rcClient.CenterPoint().y);
    const struct
    {
        bool FloatPos;
        bool BarHidden;
        bool Red;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases)
    {
        TEAROFF notify(pMenu, rcWndScreen.TopLeft());
        notify.m_hWndSubstituteBar = hWndBar;
        if (c.FloatPos)
            notify.m_rcCustomFloatPos = rcOverShadow;
        if (c.BarHidden)
            notify.m_nState |= TEAROFF::STATE_HOOKED_HIDDEN;
        TEAROFF::g_pActive = &notify;
        kxgui::DibCanvas canvas(rcWndScreen.Width(), rcWndScreen.Height(), RGB(255, 255, 255));
        CDC dc;
        dc.Attach(canvas.Dc());
        pMenu->PaintFinished(dc, false);
        dc.Detach();
        TEAROFF::g_pActive = nullptr;
        const kxgui::PixelBuffer picture = canvas.Pixels();
        if (c.FloatPos && !c.BarHidden)
            kxgui::SaveArtifact(picture, "menu_shadow_over_torn_off_bar.png");
        const COLORREF clr = picture.At(ptBand.x, ptBand.y);
        const bool bRed = GetRValue(clr) > 150 && GetGValue(clr) < 40 && GetBValue(clr) < 40;
        EXPECT_EQ(bRed, c.Red) << "float position " << c.FloatPos << ", hidden " << c.BarHidden << ", pixel "
                               << std::hex << clr;
    }
    ::DestroyWindow(hWndBar);
}

TEST_F(PopupMenuTearOffTest, TheFloatPositionLastsUntilTheMenusHaveRepainted)
{
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    ASSERT_TRUE(pMenu->IsWindowVisible());
    // the hooked window stands for the floating frame the bar is moved in
    const HWND hWndFrame = kxgui::CreateTestWindow(120, 40, "floating frame");
    ASSERT_NE(hWndFrame, nullptr);
    kxgui::PumpUntilIdle();
    {
        TEAROFF notify(pMenu, CPoint(0, 0));
        ASSERT_TRUE(notify.SetupHookWndSink(hWndFrame));
        notify.m_hWndHooked = hWndFrame;
        TEAROFF::g_pActive = &notify;
        m_pFrame->m_floatPosAtPaint.clear();
        CRect rcNew(300, 320, 420, 360);
        ::SendMessageA(hWndFrame, CExtPopupMenuWnd::g_nMsgCustomFloatPos, reinterpret_cast<WPARAM>(hWndFrame),
                       reinterpret_cast<LPARAM>(&rcNew));
        TEAROFF::g_pActive = nullptr;
        ASSERT_FALSE(m_pFrame->m_floatPosAtPaint.empty()) << "the menu did not repaint";
        EXPECT_EQ(m_pFrame->m_floatPosAtPaint.front(), rcNew);
        EXPECT_TRUE(notify.m_rcCustomFloatPos.IsRectEmpty());
    }
    ::DestroyWindow(hWndFrame);
}

// A panel that lays its one child over its whole client area.
LRESULT CALLBACK PanelWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        ::MoveWindow(::GetWindow(hWnd, GW_CHILD), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

HWND CreatePanel()
{
    static const ATOM atom = []
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PanelWndProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "KxTearOffPanel";
        return ::RegisterClassA(&wc);
    }();
    if (atom == 0)
        return nullptr;
    const HWND hWnd = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "KxTearOffPanel", "", WS_POPUP | WS_BORDER,
                                        600, 500, 60, 30, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (hWnd != nullptr)
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, 60, 30, hWnd, nullptr,
                          ::GetModuleHandleA(nullptr), nullptr);
    return hWnd;
}

// The owner may supply a window of its own rather than a control bar; it is
// hooked for the drag, and what it is told of its own moves while hooked
// must still reach it, or it is left with its content laid out for the size
// it had before.
TEST_F(PopupMenuTearOffTest, AnOwnersOwnWindowMovedDuringTheDragStillLaysItselfOut)
{
    const HWND hWndPanel = CreatePanel();
    ASSERT_NE(hWndPanel, nullptr);
    m_pFrame->m_hWndOwnSubstitute = hWndPanel;
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    Drag(pMenu, {CPoint(250, 200), CPoint(300, 260)});
    EXPECT_EQ(m_pFrame->m_codes.front(), TEAROFF::CODE_START);
    EXPECT_EQ(m_pFrame->m_codes.back(), TEAROFF::CODE_END);
    ASSERT_TRUE(::IsWindowVisible(hWndPanel));
    CRect rcClient;
    ::GetClientRect(hWndPanel, &rcClient);
    EXPECT_EQ(rcClient.Size(), CSize(218, 138));
    CRect rcChild;
    ::GetWindowRect(::GetWindow(hWndPanel, GW_CHILD), &rcChild);
    EXPECT_EQ(rcChild.Size(), rcClient.Size()) << "the panel's content kept the size it had before the drag";
    EXPECT_EQ(TEAROFF::g_pActive, nullptr);
    ::DestroyWindow(hWndPanel);
}

class PopupMenuTearOffToolkitDockingTest : public PopupMenuTearOffTest
{
protected:
    PopupMenuTearOffToolkitDockingTest() { m_bToolkitDocking = true; }
};

TEST_F(PopupMenuTearOffToolkitDockingTest, TheTornOffBarFloatsInTheToolkitsOwnFloatingFrame)
{
    CExtPopupMenuWnd* pMenu = Track();
    ASSERT_NE(pMenu, nullptr);
    Drag(pMenu, {CPoint(200, 150), CPoint(260, 210)});
    EXPECT_FALSE(IsTracked());
    CTearOffBar& bar = m_pFrame->m_bar;
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_TRUE(bar.IsWindowVisible());
    CFrameWnd* pFloating = bar.GetParentFrame();
    ASSERT_NE(pFloating, nullptr);
    EXPECT_TRUE(pFloating->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
    EXPECT_TRUE(pFloating->IsWindowVisible());
    ASSERT_NE(bar.m_pDockBar, nullptr);
    EXPECT_TRUE(bar.m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)));
    EXPECT_EQ(bar.m_pDockSite, m_pFrame);
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    CRect rcFrame;
    pFloating->GetWindowRect(&rcFrame);
    EXPECT_EQ(rcFrame.TopLeft(), ptCursor - CSize(30, 10));
    // docked back by the toolkit, as any floating bar
    CExtDockBar* pCircle = static_cast<CExtDockBar*>(m_pFrame->GetControlBar(AFX_IDW_DOCKBAR_TOP))->GetCircleDockBar(1);
    pCircle->DockControlBar(&bar, nullptr);
    m_pFrame->RecalcLayout();
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetParent(), pCircle);
}

// An owner that closes the menu at the first drag step ends the drag there:
// the closed menu is neither painted again nor torn off, whether the cursor
// stays in the start area or leaves it.
TEST_F(PopupMenuTearOffTest, AMenuItsOwnerClosesAtADragStepIsLeftAlone)
{
    for (const int nDown : {0, 60})
    {
        SCOPED_TRACE(nDown);
        // tracked without hooks, the menu object outlives its window
        auto* pMenu = new CExtPopupMenuWnd;
        pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd());
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_TEAR_OFF | CExtPopupMenuWnd::TRACK_NO_HOOKS |
                                              CExtPopupMenuWnd::TRACK_NO_ANIMATION,
                                          100, 100));
        ASSERT_TRUE(kxgui::PumpUntil([&] { return pMenu->GetSafeHwnd() != nullptr && pMenu->IsWindowVisible(); }))
            << "the menu showing";
        kxgui::PumpUntilIdle();
        CPoint ptBar = TearOffBarPoint(pMenu);
        pMenu->ClientToScreen(&ptBar);
        ASSERT_TRUE(::SetCursorPos(ptBar.x, ptBar.y));
        bool bClosed = false;
        m_pFrame->m_onStep = [&](TEAROFF*)
        {
            if (bClosed)
                return;
            bClosed = true;
            ::SetCursorPos(ptBar.x, ptBar.y + nDown);
            pMenu->DestroyWindow();
            m_pFrame->m_nPaints = 0;
            m_pFrame->m_bCountPaints = true;
        };
        m_pFrame->m_codes.clear();
        // a message waiting, so that the drag loop's first pass runs at once
        ::PostMessageA(m_pFrame->GetSafeHwnd(), WM_NULL, 0, 0);
        pMenu->DoTearOff();
        m_pFrame->m_bCountPaints = false;
        m_pFrame->m_onStep = nullptr;
        EXPECT_TRUE(bClosed);
        EXPECT_EQ(m_pFrame->m_nPaints, 0);
        EXPECT_FALSE(m_pFrame->m_bar.IsFloating());
        EXPECT_FALSE(m_pFrame->m_bar.IsWindowVisible());
        EXPECT_EQ(m_pFrame->m_codes, (std::vector<int>{TEAROFF::CODE_START, TEAROFF::CODE_STEP}));
        EXPECT_EQ(TEAROFF::g_pActive, nullptr);
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

} // namespace
