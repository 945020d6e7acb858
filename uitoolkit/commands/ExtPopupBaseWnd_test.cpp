// The popup base window over a full-screen stage: the Fade animation from
// the screen captured before showing, stepped by the test's own timer ticks
// against a hand-moved clock; the menu sound; activation; the timer ids;
// and a finished popup with its shadow in two themes.
#include "uitoolkit/commands/ExtPopupBaseWnd.h"

#include "framework/win/AfxMsg.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "tests/support/PopupStage.h"
#include "tests/support/toolkit/ExtRtlModes.h"

#include <gtest/gtest.h>

namespace popup_base_wnd_test
{

// The stage colour and the face colour differ in every channel, so each step of the fade gives a
// different colour.
const COLORREF StageColor = RGB(0, 128, 255);
const COLORREF FaceColor = RGB(255, 0, 0);

// A popup that paints one colour, or a menu-like face with its shadow, and
// shows the animation frames of its kind.
class CTestPopup : public CExtPopupBaseWnd
{
public:
    bool m_bMenuFace = false;
    // Counts calls, so a test can see that the delayed repaint painted exactly once.
    int m_nFinishedPaints = 0;

    bool Create(HWND hWndOwner, const CRect& rc)
    {
        return CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "", WS_POPUP, rc,
                        CWnd::FromHandle(hWndOwner), 0) != FALSE;
    }
    // Frames come from the base class's kind painter, with no combine side.
    void PaintAnimationFrame(CDC& dc) override { PaintAnimationKindFrame(dc, 0); }
    void PaintFinished(CDC& dc, bool) override
    {
        ++m_nFinishedPaints;
        CRect rc;
        GetClientRect(&rc);
        if (!m_bMenuFace)
        {
            dc.FillSolidRect(&rc, FaceColor);
            return;
        }
        // The menu takes the client area less s at the right and bottom, leaving those strips to
        // m_shadow; a 160x120 client with s of 4 gives a 156x116 menu.
        const int s = GetShadowSize();
        CRect rcMenu(rc.left, rc.top, rc.right - s, rc.bottom - s);
        dc.FillSolidRect(&rcMenu, g_PaintManager->GetMenuBackgroundColor(this));
        g_PaintManager->PaintMenuBorder(dc, rcMenu, this, 0);
        CRect rcScreen(rcMenu);
        ClientToScreen(&rcScreen);
        m_shadow.Paint(dc, rcMenu, rcScreen, CRect(0, 0, 0, 0), s, 75, 100, true, true);
    }
};

class PopupBaseTest : public kxtest::PopupTest
{
protected:
    void SetUp() override
    {
        kxtest::PopupTest::SetUp();
        // The fake clock moves only when Tick moves it, so each step sees exactly 30 ms.
        ExtTestHooks().pfnClock = kxtest::FakeClock;
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    }
    void TearDown() override
    {
        kxtest::PopupTest::TearDown();
        // Restored because some tests change the default in their bodies.
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    }

    // The next 30 ms animation step, delivered as the timer would.
    static void Tick(CExtPopupBaseWnd& popup)
    {
        // With Fade, 30 ms comes to 20 percent per tick, as the first test checks.
        kxtest::FakeClockNow() += 30;
        popup.SendMessage(WM_TIMER, CExtPopupBaseWnd::ID_TIMER_ANIMATION);
        // UpdateWindow paints what the step invalidated now, before the test captures the screen.
        popup.UpdateWindow();
    }
    // Shows the popup as the popups do: the animation started, the screen
    // beneath kept, then shown without activation. The test delivers the
    // steps itself.
    static void ShowAnimated(CExtPopupBaseWnd& popup)
    {
        popup.StartAnimation();
        // The real timer is stopped, so steps happen only when the test calls Tick.
        popup.KillTimer(CExtPopupBaseWnd::ID_TIMER_ANIMATION);
        // Captured before the window shows, as the delayed-show timer does.
        ASSERT_TRUE(popup.CaptureScreenBeneath());
        popup.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        popup.UpdateWindow();
    }
};

// The expected fade colour uses integer division per channel; for the stage's green at 20 percent
// that is (128*80 + 0*20)/100 = 102.
COLORREF Mix(COLORREF bg, COLORREF fin, int p)
{
    return RGB((GetRValue(bg) * (100 - p) + GetRValue(fin) * p) / 100,
               (GetGValue(bg) * (100 - p) + GetGValue(fin) * p) / 100,
               (GetBValue(bg) * (100 - p) + GetBValue(fin) * p) / 100);
}

TEST_F(PopupBaseTest, FadeStartsFromTheScreenBeneathAndSoundsOnce)
{
    kxtest::PopupStage stage(StageColor);
    kxtest::SoundRecorder sounds;
    CTestPopup popup;
    ASSERT_TRUE(popup.Create(stage.Hwnd(), CRect(200, 200, 300, 260)));
    popup.m_nSoundId = CExtSoundPlayer::SoundMenuPopup;
    ShowAnimated(popup);
    EXPECT_EQ(popup.m_animation.Kind, CExtPopupAnimation::AnimationFade);
    // (50,30) is the middle of the 100x60 popup.
    EXPECT_EQ(kxgui::CaptureScreen(popup.m_hWnd, false).At(50, 30), StageColor); // 0 percent: not black
    // Five ticks reach 100 percent, and the animation still counts as running.
    for (int p = 20; p <= 100; p += 20)
    {
        Tick(popup);
        EXPECT_EQ(popup.m_animation.Percent, p);
        EXPECT_FALSE(popup.m_animation.Finished);
        EXPECT_EQ(kxgui::CaptureScreen(popup.m_hWnd, false).At(50, 30), Mix(StageColor, FaceColor, p)) << p;
    }
    EXPECT_TRUE(sounds.Played().empty());
    // a tip timer's tick changes nothing here
    popup.SendMessage(WM_TIMER, CExtPopupBaseWnd::ID_TIMER_TIP_HIDE);
    EXPECT_EQ(popup.m_animation.Percent, 100);
    EXPECT_TRUE(popup.IsWindowVisible());

    // The default changes while the popup animates; the finishing tick makes the popup take the
    // new kind.
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationBoxes;
    Tick(popup);
    EXPECT_TRUE(popup.m_animation.Finished);
    // After the finishing tick the sound id is cleared, the surfaces are released and the bits
    // pointers are null.
    EXPECT_EQ(popup.m_nSoundId, 0);
    EXPECT_EQ(popup.m_animation.Kind, CExtPopupAnimation::AnimationBoxes);
    EXPECT_EQ(popup.m_bmpBackground.GetSafeHandle(), nullptr);
    EXPECT_EQ(popup.m_pBitsOutput, nullptr);
    // A tick after the end neither plays the sound again nor changes anything else.
    Tick(popup); // nothing more
    EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"MenuPopup"}));
    popup.Invalidate(FALSE);
    popup.UpdateWindow();
    // Once finished, a repaint shows the face with no trace of the stage.
    EXPECT_EQ(kxgui::CaptureScreen(popup.m_hWnd, false).At(50, 30), FaceColor);
}

TEST_F(PopupBaseTest, KindsAtStart)
{
    // Random gives every new popup some kind from Roll to Holes; twenty popups are checked.
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationRandom;
    for (int i = 0; i < 20; ++i)
    {
        CExtPopupBaseWnd popup;
        EXPECT_GE(popup.m_animation.Kind, CExtPopupAnimation::AnimationRoll);
        EXPECT_LE(popup.m_animation.Kind, CExtPopupAnimation::AnimationHoles);
    }
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    // An 8-bit screen makes even a Fade popup start finished, with AnimationNone.
    ExtTestHooks().nScreenBitsPerPixel = 8;
    CExtPopupBaseWnd popup;
    EXPECT_EQ(popup.m_animation.Kind, CExtPopupAnimation::AnimationNone);
    EXPECT_TRUE(popup.m_animation.Finished);
}

TEST_F(PopupBaseTest, TheProcessWideOptionsAreReadByEveryNewPopup)
{
    // the fixture starts every test with Fade; the shadows are never changed
    EXPECT_EQ(::g_nDefaultAnimationKind, CExtPopupAnimation::AnimationFade);
    EXPECT_TRUE(::g_bMenuShadows);
    ::g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    ::g_bMenuShadows = false;
    // The popup is built while both options are changed, and its values are read before they are
    // restored.
    CExtPopupBaseWnd popup;
    const int nKind = popup.m_animation.Kind;
    const bool bFinished = popup.m_animation.Finished;
    const int nShadow = popup.GetShadowSize();
    ::g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    ::g_bMenuShadows = true;
    EXPECT_EQ(nKind, CExtPopupAnimation::AnimationNone);
    EXPECT_TRUE(bFinished);
    EXPECT_EQ(nShadow, 0);
    // The same popup reports 4 again once shadows are back on, because the option is read on every
    // call.
    EXPECT_EQ(popup.GetShadowSize(), 4);
}

TEST_F(PopupBaseTest, RightToLeftOnlyWhenBitZeroOfTheLanguageAnswerIsSet)
{
    CExtPopupBaseWnd popup;
    // Compares the answer in every right-to-left mode with the bit-zero rule.
    EXPECT_EQ(ExtAnswersByRtlMode([&] { return popup.IsRightToLeft(); }), ExtRtlByBitZero());
}

TEST_F(PopupBaseTest, EightBitsShowTheFinishedLookAtOnce)
{
    // At 8 bits ShowAnimated finds the animation already finished, so the face shows with no
    // ticks.
    ExtTestHooks().nScreenBitsPerPixel = 8;
    kxtest::PopupStage stage(StageColor);
    kxtest::SoundRecorder sounds;
    CTestPopup popup;
    ASSERT_TRUE(popup.Create(stage.Hwnd(), CRect(200, 200, 300, 260)));
    ShowAnimated(popup);
    EXPECT_TRUE(popup.m_animation.Finished);
    EXPECT_EQ(kxgui::CaptureScreen(popup.m_hWnd, false).At(50, 30), FaceColor);
}

TEST_F(PopupBaseTest, ClicksNeverActivateThePopup)
{
    kxtest::PopupStage stage(StageColor);
    CTestPopup popup;
    ASSERT_TRUE(popup.Create(stage.Hwnd(), CRect(200, 200, 300, 260)));
    popup.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    kxgui::PumpUntilIdle();
    // Showing the popup without activation left the focus on the stage.
    ASSERT_EQ(::GetFocus(), stage.Hwnd());
    // The message is checked directly first, then with a real click.
    EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(stage.Hwnd()),
                                MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATEANDEAT);
    kxgui::Click(popup.m_hWnd, {50, 30});
    kxgui::PumpUntilIdle();
    EXPECT_EQ(::GetActiveWindow(), stage.Hwnd());
    EXPECT_EQ(::GetFocus(), stage.Hwnd());
}

// The tip and menu windows end their own application-switch handling in
// the popup base's handler, so the base answers the message itself.
TEST_F(PopupBaseTest, ThePopupBaseAnswersApplicationSwitches)
{
    struct CMapProbe : CExtPopupBaseWnd
    {
        static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
    };
    // The base's own map has a WM_ACTIVATEAPP entry.
    EXPECT_NE(AfxFindMessageEntry(CMapProbe::Map()->lpEntries, WM_ACTIVATEAPP, 0, 0), nullptr);
}

TEST_F(PopupBaseTest, ChildWindowsOfThePopup)
{
    kxtest::PopupStage stage(StageColor);
    CTestPopup popup;
    ASSERT_TRUE(popup.Create(stage.Hwnd(), CRect(200, 200, 300, 260)));
    // A visible edit at client (10,10,50,30) next to a hidden static, to tell the two kinds of
    // children apart.
    const HWND hEdit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, popup.m_hWnd, nullptr,
                                         nullptr, nullptr);
    const HWND hHidden =
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 60, 10, 20, 20, popup.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(hEdit, nullptr);
    ASSERT_NE(hHidden, nullptr);
    popup.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    kxgui::PumpUntilIdle();

    // painting leaves the visible children out
    kxgui::DibCanvas canvas(100, 60, RGB(255, 255, 255));
    // The canvas has the popup's client size; only visible children are cut out of its clip.
    CExtPaintManager::ExcludeVisibleChildren(canvas.Dc(), popup.m_hWnd, nullptr, 0);
    CDC dc;
    dc.Attach(canvas.Dc());
    dc.FillSolidRect(0, 0, 100, 60, FaceColor);
    dc.Detach();
    const kxgui::PixelBuffer p = canvas.Pixels();
    // The edit's 40x20 stays white; the hidden static was not cut out, so the rest is all face
    // colour.
    EXPECT_EQ(p.CountColor(RGB(255, 255, 255), CRect(10, 10, 50, 30)), 40 * 20);
    EXPECT_EQ(p.CountColor(FaceColor, CRect(0, 0, 100, 60)), 100 * 60 - 40 * 20);

    // a click into the in-place edit may activate, one beside it may not
    kxgui::MoveMouseTo({230, 220});
    // Screen (230,220) is client (30,20) of the popup at (200,200), inside the edit.
    EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(stage.Hwnd()),
                                MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_ACTIVATE);
    // Screen (280,250) is client (80,50), outside both children.
    kxgui::MoveMouseTo({280, 250});
    EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(stage.Hwnd()),
                                MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATEANDEAT);
}

TEST_F(PopupBaseTest, DelayedShowAndRepaintTimers)
{
    kxtest::PopupStage stage(StageColor);
    CTestPopup popup;
    ASSERT_TRUE(popup.Create(stage.Hwnd(), CRect(200, 200, 300, 260)));
    // With no animation, the delayed show paints the finished face directly.
    popup.m_animation.Kind = CExtPopupAnimation::AnimationNone;
    popup.ResetAnimation();
    // A real timer is set, so the KillTimer in the delayed-show case has one to stop.
    popup.SetTimer(CExtPopupBaseWnd::ID_TIMER_DELAYED_SHOW, 1);
    popup.SendMessage(WM_TIMER, CExtPopupBaseWnd::ID_TIMER_DELAYED_SHOW);
    EXPECT_TRUE(popup.IsWindowVisible());
    // The popup appears without taking the activation from the stage.
    EXPECT_EQ(::GetActiveWindow(), stage.Hwnd());
    EXPECT_EQ(kxgui::CaptureScreen(popup.m_hWnd, false).At(10, 10), FaceColor);
    const int nPaints = popup.m_nFinishedPaints;
    // The repaint is posted, so it needs the pump below to run.
    popup.PostDelayedRepaint();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(popup.m_nFinishedPaints, nPaints + 1);
}

// A menu whose animation is over lets the menus take pointer input again
// at any later step of its timer, not only at the step that ended it.
TEST_F(PopupBaseTest, AStepAfterTheEndStillFreesTheMenusInput)
{
    kxtest::PopupStage stage(StageColor);
    CExtPopupMenuWnd menu;
    ASSERT_TRUE(menu.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "", WS_POPUP, CRect(200, 200, 300, 260),
                              CWnd::FromHandle(stage.Hwnd()), 0));
    menu.m_animation.Kind = CExtPopupAnimation::AnimationNone;
    // The reset leaves the menu finished before any tick arrives.
    menu.ResetAnimation();
    ASSERT_TRUE(menu.m_animation.Finished);
    CExtPopupMenuTracker& tracker = CExtPopupMenuTracker::Instance();
    tracker.SetAnimatingPopup(&menu);
    // The animation is already over, yet this tick still clears the tracker's animating popup.
    menu.SendMessage(WM_TIMER, CExtPopupBaseWnd::ID_TIMER_ANIMATION);
    EXPECT_EQ(tracker.GetAnimatingPopup(), nullptr);
    menu.DestroyWindow();
}

TEST_F(PopupBaseTest, FinishedPopupWithShadowScreenshot)
{
    kxtest::PopupStage stage(RGB(200, 220, 240));
    const char* names[] = {"popup_shadow_classic.png", "popup_shadow_xp.png"};
    CExtPaintManager* themes[] = {new CExtPaintManager, new CExtPaintManagerXP};
    for (int i = 0; i < 2; ++i)
    {
        kxgui::PumpUntilIdle(); // the stage repaints where the last popup was
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(themes[i]));
        CTestPopup popup;
        popup.m_bMenuFace = true;
        popup.m_animation.Kind = CExtPopupAnimation::AnimationNone;
        ASSERT_TRUE(popup.Create(stage.Hwnd(), CRect(100, 100, 260, 220)));
        ShowAnimated(popup);
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(popup.m_hWnd, false);
        // Saved for each theme, before the pixel checks run.
        kxgui::SaveArtifact(shot, names[i]);
        // the shadow over the stage next to the menu: 75 to 93 percent of it
        EXPECT_EQ(shot.At(156, 60), RGB(150, 165, 180)) << names[i];
        // Further from the menu edge the shadow is lighter, closer to the stage colour.
        EXPECT_EQ(shot.At(159, 60), RGB(186, 204, 223)) << names[i];
        // Low on the left edge, in the bottom strip, the stage shows through unshaded.
        EXPECT_EQ(shot.At(2, 118), RGB(200, 220, 240)) << names[i];
    }
}

} // namespace
