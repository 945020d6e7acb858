// Tracking popup menus under a real owner frame: showing, the ownership of
// the menu object, the own message loop, the thread hooks, the painting
// through the theme and screenshots of tracked menus.
#include "framework/win/AfxMsg.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtPopupMenuPlacement.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace popup_menu_tracking_test
{

// Tests the popup menus of CExtPopupMenuWnd tracked under a real CMenuOwnerFrame. The fixture
// creates, shows and activates the frame, binds it to a command profile, and turns off animation
// and the collapsing of rarely used commands. Most tests load kDocumentMenu into a heap-allocated
// CCountedMenu, track it, and then check the window, the singleton CExtPopupMenuTracker and the
// frame's notification counters. Once TrackPopupMenu has been called, the tests never delete a
// menu; they count destructor calls through the shared CCountedMenu::g_nDeleted, which SetUp
// resets. Some tests call the tracker's static hook procedures directly with hand-built records,
// others send real input and pump the queue, and the painting and screenshot tests compare or save
// screen captures.
const UINT kDocumentMenu = 0x7320;
const char* const kProfile = "popup-tracking-test";

// Counts its deletions and the keys that reach it.
class CCountedMenu : public CExtPopupMenuWnd
{
public:
    // Every destruction of any counted menu, including sub-classes, adds to one shared counter, so
    // a test can see how many tracked menus the tracking code deleted.
    ~CCountedMenu() override { ++g_nDeleted; }
    // Counts each key the menu's handler receives, then defers to the base class so the key still
    // moves the highlight or closes the tree as usual.
    bool OnKeyDown(UINT nVirtualKey, UINT nRepeat, UINT nFlags, bool& bPassOn) override
    {
        ++m_nKeys;
        return CExtPopupMenuWnd::OnKeyDown(nVirtualKey, nRepeat, nFlags, bPassOn);
    }
    void SetLeftAreaWidth(int nWidth) { m_nLeftAreaWidth = nWidth; }
    // Counts every start of an animation so a test can show that a call did not start a new one;
    // the base still runs the animation.
    void StartAnimation() override
    {
        ++m_nAnimations;
        CExtPopupMenuWnd::StartAnimation();
    }

    // Shared by all instances and never reset here; SetUp sets it to 0 before each test so the
    // expected counts start at zero.
    static int g_nDeleted;
    int m_nKeys = 0;
    int m_nAnimations = 0;
};
int CCountedMenu::g_nDeleted = 0;

// Closes its own tree from its click handler and leaves the click unhandled.
class CClosingMenu : public CCountedMenu
{
public:
    // Closing the tree from inside the click handler means the menu object may be deleted before
    // the hook continues; returning false leaves the click unhandled.
    bool OnMouseClick(UINT, CPoint, bool&) override
    {
        CloseTree(false);
        return false;
    }
};

// Lets the tracker's capture go from its click handler and leaves the click
// unhandled, its window still up; records the flags of the moves it gets.
class CCaptureLettingMenu : public CCountedMenu
{
public:
    // Releases the tracker's capture and reports the click unhandled while the window stays up.
    // This is the state the hook must deal with after the handler returns.
    bool OnMouseClick(UINT, CPoint, bool&) override
    {
        CaptureRelease();
        return false;
    }
    // Stores the flags of the last move before passing it on. The test expects them to equal
    // WM_MOUSEMOVE when the move comes through the hook.
    bool OnMouseMove(UINT nFlags, CPoint ptClient, bool& bPassOn) override
    {
        m_nMoveFlags = nFlags;
        return CCountedMenu::OnMouseMove(nFlags, ptClient, bPassOn);
    }
    UINT m_nMoveFlags = 0;
};

// The application's main frame as far as menus see it.
class CMenuOwnerFrame : public CFrameWnd
{
public:
    // wParam points to the notify record the menu sends before it shows. Setting the CANCEL bit
    // makes TrackPopupMenu fail without showing anything, as
    // CancelledPreparationShowsNothingAndDeletesTheMenu checks.
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM)
    {
        ++m_nPrepared;
        if (m_bCancel)
            reinterpret_cast<CExtPopupMenuWnd::PrepareMenuNotify_t*>(wParam)->m_nFlags |=
                CExtPopupMenuWnd::PrepareMenuNotify_t::CANCEL;
        return 0;
    }
    // lParam carries the menu that closed; the tests compare it with the tracked pointer. When
    // armed, it tracks a new menu from inside the closing notification, which is the case
    // ATrackWhileTheTreeClosesFailsAndDeletesItsMenuOnce checks.
    afx_msg LRESULT OnMenuClosed(WPARAM, LPARAM lParam)
    {
        ++m_nClosed;
        m_lClosedMenu = lParam;
        if (m_bTrackWhenClosed)
        {
            // a menu asked for while the tree is still closing
            m_bTrackWhenClosed = false;
            auto* pLate = new CCountedMenu;
            pLate->CreatePopupMenu(GetSafeHwnd());
            pLate->ItemInsertCommand(100, -1, "New");
            // The deletion count is taken around the late call so that only deletions made inside
            // TrackPopupMenu are counted; the test expects exactly one.
            const int nDeletedBefore = CCountedMenu::g_nDeleted;
            // Stored as 1 or 0 and not as a bool, so the initial -1 shows that this branch never
            // ran.
            m_nLateTrackResult = pLate->TrackPopupMenu(0, 200, 120) ? 1 : 0;
            m_nLateDeletions = CCountedMenu::g_nDeleted - nDeletedBefore;
        }
        return 0;
    }
    afx_msg LRESULT OnMenuExpanded(WPARAM, LPARAM)
    {
        ++m_nExpanded;
        return 0;
    }
    // Returning 1 for the chosen command leaves that item to the frame, which paints nothing, so
    // its rectangle stays background. Any other item returns 0 and is painted by the theme, as
    // CommandTargetPaintsItemsAndTheLeftArea checks.
    afx_msg LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        const auto* pRecord = reinterpret_cast<const CExtPopupMenuWnd::ItemDrawRecord_t*>(lParam);
        ++m_nDrawItem;
        return pRecord->m_pItemData->GetCmdID() == m_nOwnDrawnCmd ? 1 : 0;
    }
    // When enabled, fills the menu's left strip with pure red and returns 1 so the test can count
    // the red pixels. Otherwise it returns 0 and the strip keeps the theme's background colour.
    afx_msg LRESULT OnDrawLeftArea(WPARAM, LPARAM lParam)
    {
        auto* pRecord = reinterpret_cast<CExtPopupMenuWnd::LeftAreaDrawRecord_t*>(lParam);
        if (!m_bPaintLeftArea)
            return 0;
        pRecord->m_pDC->FillSolidRect(pRecord->m_prcLeftArea, RGB(255, 0, 0));
        return 1;
    }
    // Counts right-button presses that reach the frame; a right click outside a menu should close
    // the tree and still arrive here.
    afx_msg void OnRButtonDown(UINT, CPoint) { ++m_nRButtonDown; }
    // counts only: the default handling would start moving the frame
    afx_msg void OnNcLButtonDown(UINT, CPoint) { ++m_nNcLButtonDown; }
    // Counts each background paint request; AMenuWithoutHooksShownAgainPaintsWhileItShows expects
    // one extra as soon as a hidden menu is shown again.
    afx_msg LRESULT OnDrawBackground(WPARAM, LPARAM)
    {
        ++m_nDrawBackground;
        return 0;
    }
    // Counts WM_USER markers posted after keys; a count of 1 proves the pump went on to dispatch
    // messages queued behind the keys the hook ate.
    afx_msg LRESULT OnMarker(WPARAM, LPARAM)
    {
        ++m_nMarkers;
        return 0;
    }
    // Replaces the text of command 100 only when a text is set, so the other tests see the text
    // from the menu resource.
    afx_msg void OnUpdateNew(CCmdUI* pCmdUI)
    {
        if (!m_sNewText.IsEmpty())
            pCmdUI->SetText(m_sNewText);
    }
    // Empty handlers so commands 100 and 101 have a handler in the frame's message map.
    afx_msg void OnCommandNew() {}
    afx_msg void OnCommandOpen() {}

    int m_nPrepared = 0;
    bool m_bCancel = false;
    int m_nClosed = 0;
    LPARAM m_lClosedMenu = 0;
    bool m_bTrackWhenClosed = false;
    // -1 until the late track inside OnMenuClosed runs; then 1 or 0 for its result.
    int m_nLateTrackResult = -1;
    // -1 until the late track runs; then the number of counted menus deleted during that one
    // TrackPopupMenu call.
    int m_nLateDeletions = -1;
    int m_nDrawItem = 0;
    int m_nExpanded = 0;
    // 0 picks no command unless an item has that id; CommandTargetPaintsItemsAndTheLeftArea sets
    // 101 to give the Open item to the frame.
    UINT m_nOwnDrawnCmd = 0;
    bool m_bPaintLeftArea = false;
    int m_nRButtonDown = 0;
    int m_nNcLButtonDown = 0;
    int m_nDrawBackground = 0;
    int m_nMarkers = 0;
    CString m_sNewText; // the command-UI text of command 100 when not empty
    DECLARE_MESSAGE_MAP()
};
// Connects the menu's registered notification messages, a few window messages and commands 100 and
// 101 to the frame's handlers; without an entry, the counters here would stay at zero.
BEGIN_MESSAGE_MAP(CMenuOwnerFrame, CFrameWnd)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgPrepareMenu, OnPrepareMenu)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgNotifyMenuClosed, OnMenuClosed)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgNotifyMenuExpanded, OnMenuExpanded)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgPopupDrawItem, OnDrawItem)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgPopupDrawLeftArea, OnDrawLeftArea)
ON_WM_RBUTTONDOWN()
ON_WM_NCLBUTTONDOWN()
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgPopupDrawBackground, OnDrawBackground)
ON_MESSAGE(WM_USER, OnMarker)
ON_COMMAND(100, OnCommandNew)
ON_UPDATE_COMMAND_UI(100, OnUpdateNew)
ON_COMMAND(101, OnCommandOpen)
END_MESSAGE_MAP()

class PopupMenuTrackingTest : public ::testing::Test
{
protected:
    // Restores the global settings that tests change and builds a fresh frame, so a test does not
    // depend on what an earlier one left behind.
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        // With no animation the menu is in its final state at once, so most tests can check it
        // right after a pump, without waiting for timers.
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        // the test profile's commands were never used: all would count as
        // rarely used and hide behind the expand button
        CExtPopupMenuWnd::g_bCollapseRarelyUsed = false;
        // Reset before any menu of this test is created, so the counts in the assertions cover
        // only this test.
        CCountedMenu::g_nDeleted = 0;
        m_pFrame = new CMenuOwnerFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
        m_pFrame->ShowWindow(SW_SHOW);
        // Activation is done before the profile is set up and before any menu is tracked, so menus
        // start from an active owner frame.
        kxgui::Activate(m_pFrame->GetSafeHwnd());
        ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_pFrame->GetSafeHwnd()));
        // Lets the frame finish showing and painting before a test begins.
        kxgui::PumpUntilIdle();
    }
    // Closes any tree still open first, while the frame and profile still exist, then puts the
    // globals back and detaches and destroys the frame.
    void TearDown() override
    {
        CloseActivePopupTree();
        // Fade animation and collapsing are restored here; tests that need them during the test
        // (511, 721, 722) set them themselves after SetUp.
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
        CExtPopupMenuWnd::g_bCollapseRarelyUsed = true;
        g_PaintManager.InstallPaintManager(nullptr);
        g_CmdManager->DetachWindowFromProfile(m_pFrame->GetSafeHwnd(), true);
        m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    HWND Target() const { return m_pFrame->GetSafeHwnd(); }
    // Uses EXPECT rather than ASSERT because the function returns a value; a failed load is
    // reported and the menu is still returned.
    CCountedMenu* NewMenu()
    {
        auto* pMenu = new CCountedMenu;
        EXPECT_TRUE(pMenu->LoadMenu(Target(), kDocumentMenu));
        return pMenu;
    }
    // The tracker is one shared object, so its state (top popup, capture, hooks) carries over
    // between calls within a test.
    static CExtPopupMenuTracker& Tracker() { return CExtPopupMenuTracker::Instance(); }

    // The application object is a fixture member, so it is built before SetUp runs and is gone
    // after TearDown.
    CWinApp m_app{"Kestrelux"};
    CMenuOwnerFrame* m_pFrame = nullptr;
};

TEST_F(PopupMenuTrackingTest, TrackAtPointShowsTopMostWithoutFocusAndClosesCleanly)
{
    CCountedMenu* pMenu = NewMenu();
    // Flag 0 tracks without an own loop, so the call returns with the menu still up and the test
    // inspects it live.
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 100, 120));
    kxgui::PumpUntilIdle();

    const HWND hWndMenu = pMenu->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hWndMenu));
    EXPECT_TRUE(::IsWindowVisible(hWndMenu));
    // The menu must float above other windows but must not take focus or activation from the
    // frame; the next two checks cover the second part.
    EXPECT_NE(::GetWindowLongA(hWndMenu, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(::GetFocus(), hWndMenu);
    EXPECT_NE(::GetActiveWindow(), hWndMenu);
    CRect rcWnd;
    ::GetWindowRect(hWndMenu, &rcWnd);
    // The point given to TrackPopupMenu becomes the window's top-left corner, here (100, 120).
    EXPECT_EQ(rcWnd.TopLeft(), CPoint(100, 120));
    EXPECT_TRUE(IsPopupTrackingActive());
    EXPECT_EQ(Tracker().GetTopPopup(), pMenu);
    EXPECT_EQ(Tracker().GetCapturePopup(), pMenu);
    // While a menu is tracked, both thread hooks are installed; they must be removed again when
    // the tree closes (249, 250).
    EXPECT_NE(Tracker().GetMouseHook(), nullptr);
    EXPECT_NE(Tracker().GetKeyboardHook(), nullptr);
    EXPECT_EQ(m_pFrame->m_nPrepared, 1);

    CloseActivePopupTree();
    EXPECT_FALSE(::IsWindow(hWndMenu));
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(Tracker().GetMouseHook(), nullptr);
    EXPECT_EQ(Tracker().GetKeyboardHook(), nullptr);
    // The tracking code deleted the menu once on close; the test itself never deletes it.
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
    EXPECT_EQ(m_pFrame->m_nClosed, 1);
    // The closing notification names the tracked menu by its pointer.
    EXPECT_EQ(m_pFrame->m_lClosedMenu, reinterpret_cast<LPARAM>(pMenu));
}

TEST_F(PopupMenuTrackingTest, SecondTrackClosesTheFirstTree)
{
    CCountedMenu* pFirst = NewMenu();
    ASSERT_TRUE(pFirst->TrackPopupMenu(0, 100, 120));
    CCountedMenu* pSecond = NewMenu();
    // Tracking a second root menu closes the first tree, which deletes the first menu before the
    // call returns (count 1).
    ASSERT_TRUE(pSecond->TrackPopupMenu(0, 200, 120));
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
    EXPECT_EQ(Tracker().GetTopPopup(), pSecond);
    CloseActivePopupTree();
    EXPECT_EQ(CCountedMenu::g_nDeleted, 2);
}

TEST_F(PopupMenuTrackingTest, ATrackWhileTheTreeClosesFailsAndDeletesItsMenuOnce)
{
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 100, 120));
    kxgui::PumpUntilIdle();
    // Arms the frame so that its closing handler tracks another menu while the first tree is still
    // closing.
    m_pFrame->m_bTrackWhenClosed = true;
    CloseActivePopupTree();
    // If the flag is still set, OnMenuClosed never ran and the late-track results would still be
    // -1.
    ASSERT_FALSE(m_pFrame->m_bTrackWhenClosed) << "no closing notice came";
    // The late track is expected to fail (result 0) and to delete its own menu exactly once inside
    // the call.
    EXPECT_EQ(m_pFrame->m_nLateTrackResult, 0);
    EXPECT_EQ(m_pFrame->m_nLateDeletions, 1);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    // Two deletions in all: the first menu from the close, and the late menu from its failed
    // track.
    EXPECT_EQ(CCountedMenu::g_nDeleted, 2);
}

TEST_F(PopupMenuTrackingTest, PendingMessagesKeepAQuitWithItsExitCode)
{
    ::PostQuitMessage(7);
    // PostQuitMessage posts WM_QUIT with code 7; the pump must leave it in the queue so the
    // thread's real loop can still see it and its exit code.
    PumpPendingMessages();
    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was swallowed";
    // The exit code comes back in wParam of the WM_QUIT message.
    EXPECT_EQ(msg.wParam, 7u);
}

bool g_bBoundReached = false;
// Timer callback that only sets a flag; the flag shows that the pump had to wait for the timer to
// end.
void CALLBACK OnBoundReached(HWND, UINT, UINT_PTR, DWORD)
{
    g_bBoundReached = true;
}

TEST_F(PopupMenuTrackingTest, PendingMessagesEndWhenTheHookEatsTheLastKey)
{
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 300, 100));
    // Keys sent before the menu takes keys would go to the frame instead; the pump runs until the
    // test helper reports the menu is taking keys.
    ASSERT_TRUE(kxgui::PumpUntil(kxtest::IsMenuTakingKeys)) << "gave up waiting for the menu to take keys";
    // keys the hook eats, a real one and a posted one, then a marker
    kxgui::PressKey(VK_DOWN);
    ::PostMessageA(Target(), WM_KEYDOWN, VK_DOWN, 1);
    ::PostMessageA(Target(), WM_USER, 0, 0);
    // should the pump wait for more input, this timer is what ends the wait
    g_bBoundReached = false;
    // Thread timer with no window, 3000 ms, using OnBoundReached as its callback.
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 3000, OnBoundReached);
    PumpPendingMessages();
    ::KillTimer(nullptr, nTimer);
    // The flag set by the timer means the pump blocked for new input after the keys were eaten;
    // the marker count shows it still dispatched the WM_USER message queued behind them.
    EXPECT_FALSE(g_bBoundReached) << "the pump waited for input after the hook ate the last key";
    EXPECT_EQ(m_pFrame->m_nMarkers, 1);
    // The eaten Down keys only moved the highlight; the menu is still the top popup.
    EXPECT_TRUE(Tracker().IsTopPopup(pMenu));
}

TEST_F(PopupMenuTrackingTest, OwnLoopReturnsOnlyAfterTheTreeClosed)
{
    // For this test the menu's whole life happens inside TrackPopupMenu's own loop, so the checks
    // are set up as steps that run while that loop pumps.
    CCountedMenu* pMenu = NewMenu();
    // Escape only once the menu is up and its hook sees the keys; should the
    // key not close it, the tree is closed so that the loop ends anyway
    kxgui::LoopSteps steps([] { CloseActivePopupTree(); });
    steps
        .When(
            "the menu shown and tracking the keyboard",
            [pMenu] { return Tracker().IsTopPopup(pMenu) && kxtest::IsMenuTakingKeys(); },
            [] { kxgui::InputScript().Key(VK_ESCAPE).Send(); })
        .EndsWhen("Escape to close the menu tree", [] { return !IsPopupTrackingActive(); });
    // TRACK_OWN_LOOP makes this call block until the tree is closed; the assertions after it prove
    // the close happened before the return.
    EXPECT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_OWN_LOOP, 100, 120));
    // TimedOut means the steps did not finish in time and the fallback close ended the loop
    // instead of Escape.
    EXPECT_FALSE(steps.TimedOut());
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
    EXPECT_EQ(m_pFrame->m_nClosed, 1);
}

TEST_F(PopupMenuTrackingTest, CancelledPreparationShowsNothingAndDeletesTheMenu)
{
    m_pFrame->m_bCancel = true;
    CCountedMenu* pMenu = NewMenu();
    // A sentinel other than 0, so the check below proves that the call wrote 0 into the result.
    UINT nResult = 55;
    // Even with the own-loop flag set, a cancelled preparation makes the call return false at once
    // rather than enter the loop.
    EXPECT_FALSE(
        pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_OWN_LOOP, 100, 120, nullptr, nullptr, nullptr, &nResult));
    EXPECT_EQ(nResult, 0u);
    EXPECT_EQ(m_pFrame->m_nPrepared, 1);
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(Tracker().GetMouseHook(), nullptr);
    // The menu is deleted even though it never showed, yet no closing notice is sent (m_nClosed
    // stays 0).
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
    EXPECT_EQ(m_pFrame->m_nClosed, 0);
}

// Builds the record a mouse hook receives: screen point, target window and a client-area hit-test
// code. The tests pass its address as lParam to MouseHookProc.
MOUSEHOOKSTRUCT HookRecord(HWND hWnd, POINT ptScreen)
{
    MOUSEHOOKSTRUCT mhs = {};
    mhs.pt = ptScreen;
    mhs.hwnd = hWnd;
    mhs.wHitTestCode = HTCLIENT;
    return mhs;
}

// Input waits until a menu has finished appearing, which takes timer
// messages: wait for them rather than only for an idle queue.
void WaitUntilShown(CExtPopupMenuWnd* pMenu)
{
    // The animation's Finished flag flips on timer messages, so the wait runs until that flag is
    // set, not merely until the queue is empty.
    EXPECT_TRUE(kxgui::PumpUntil([pMenu] { return pMenu->m_animation.Finished; })) << "the menu to finish appearing";
}

TEST_F(PopupMenuTrackingTest, RightClickOutsideClosesTheTreeAndReachesTheWindowBelow)
{
    CCountedMenu* pMenu = NewMenu();
    // TRACK_NO_ANIMATION still goes through an appearing step, so WaitUntilShown follows before
    // any input.
    ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 100));
    WaitUntilShown(pMenu);
    // Client point (40, 60) of the frame lies outside the menu, which was placed at screen x 300.
    const POINT ptOutside = {40, 60};
    // A right click, where the true argument selects the right button: it should close the tree
    // and then still arrive at the frame (m_nRButtonDown 1).
    kxgui::InputScript().Click(Target(), ptOutside, true).Send();
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
    EXPECT_EQ(m_pFrame->m_nRButtonDown, 1);
}

TEST_F(PopupMenuTrackingTest, MouseHookEatsTheButtonUpOfAClickOutside)
{
    // Each case sends one mouse message outside the menu straight to the hook; Expected is the
    // hook's return value and Closes tells whether tracking has ended afterwards.
    const struct
    {
        UINT Message;
        LRESULT Expected; // 1: eaten
        bool Closes;      // a left button-up alone is eaten; its button-down closed the menu before
    } cases[] = {
        {WM_RBUTTONDOWN, 0, true},   {WM_RBUTTONUP, 1, true},     {WM_LBUTTONDOWN, 0, true},
        {WM_LBUTTONUP, 1, false},    {WM_NCLBUTTONDOWN, 0, true}, {WM_NCRBUTTONDOWN, 0, true},
        {WM_NCMBUTTONDOWN, 0, true}, {WM_NCLBUTTONUP, 1, true},
    };
    // Every case starts from a fresh menu; closing first removes the menu left by the previous
    // case, or nothing on the first case.
    for (const auto& c : cases)
    {
        CloseActivePopupTree();
        CCountedMenu* pMenu = NewMenu();
        // clicks wait until the opening animation is over
        ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 100));
        WaitUntilShown(pMenu);
        POINT ptOutside = {40, 60};
        ::ClientToScreen(Target(), &ptOutside);
        MOUSEHOOKSTRUCT mhs = HookRecord(Target(), ptOutside);
        EXPECT_EQ(CExtPopupMenuTracker::MouseHookProc(HC_ACTION, c.Message, reinterpret_cast<LPARAM>(&mhs)), c.Expected)
            << c.Message;
        // EXPECT_NE against Closes: a closing case expects tracking to be inactive, and the single
        // left button-up case expects it still active.
        EXPECT_NE(IsPopupTrackingActive(), c.Closes) << c.Message;
    }
}

TEST_F(PopupMenuTrackingTest, MouseHookEatsAClickWhoseHandlerClosedTheTree)
{
    // The click handler of this menu closes its own tree, so the menu is deleted while the hook is
    // still handling the click.
    auto* pMenu = new CClosingMenu;
    ASSERT_TRUE(pMenu->LoadMenu(Target(), kDocumentMenu));
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 300, 100));
    const POINT ptOnMenu = {310, 110};
    MOUSEHOOKSTRUCT mhs = HookRecord(pMenu->GetSafeHwnd(), ptOnMenu);
    // the menu object is gone when the handler returns: the hook reads the
    // tracker again instead of the menu
    EXPECT_EQ(CExtPopupMenuTracker::MouseHookProc(HC_ACTION, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&mhs)), 1);
    EXPECT_FALSE(IsPopupTrackingActive());
    // The tree's close deleted the one menu exactly once.
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
}

TEST_F(PopupMenuTrackingTest, MouseHookGoesOnFromTheMenuItCalledWhileThatMenuIsUp)
{
    auto* pMenu = new CCaptureLettingMenu;
    ASSERT_TRUE(pMenu->LoadMenu(Target(), kDocumentMenu));
    ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 100));
    WaitUntilShown(pMenu);
    const POINT ptOnMenu = {310, 110};
    MOUSEHOOKSTRUCT mhs = HookRecord(pMenu->GetSafeHwnd(), ptOnMenu);
    // A move over the menu is eaten by the hook and passed to the menu's move handler with flags
    // equal to WM_MOUSEMOVE.
    EXPECT_EQ(CExtPopupMenuTracker::MouseHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs)), 1);
    EXPECT_EQ(pMenu->m_nMoveFlags, static_cast<UINT>(WM_MOUSEMOVE));

    // the handler let the capture go but its menu is still up: a click on
    // that menu stays with it, a click outside closes the tree and goes on
    // to the window under the pointer
    pMenu->CaptureSet();
    // The right click is on the menu itself (ptOnMenu), so it is eaten and tracking continues.
    EXPECT_EQ(CExtPopupMenuTracker::MouseHookProc(HC_ACTION, WM_RBUTTONDOWN, reinterpret_cast<LPARAM>(&mhs)), 1);
    EXPECT_TRUE(IsPopupTrackingActive());
    pMenu->CaptureSet();
    POINT ptOutside = {40, 60};
    ::ClientToScreen(Target(), &ptOutside);
    mhs = HookRecord(Target(), ptOutside);
    // The same button outside the menu closes the tree and returns 0, so the click goes on to the
    // frame below.
    EXPECT_EQ(CExtPopupMenuTracker::MouseHookProc(HC_ACTION, WM_RBUTTONDOWN, reinterpret_cast<LPARAM>(&mhs)), 0);
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
}

TEST_F(PopupMenuTrackingTest, HooksIgnoreCallsThatDoNotRemoveTheMessage)
{
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 300, 100));
    POINT ptOutside = {40, 60};
    ::ClientToScreen(Target(), &ptOutside);
    MOUSEHOOKSTRUCT mhs = HookRecord(Target(), ptOutside);
    // HC_NOREMOVE means the message is only being peeked, not taken, so neither hook may act on
    // it: no close, no key for the menu.
    CExtPopupMenuTracker::MouseHookProc(HC_NOREMOVE, WM_RBUTTONDOWN, reinterpret_cast<LPARAM>(&mhs));
    CExtPopupMenuTracker::KeyboardHookProc(HC_NOREMOVE, VK_ESCAPE, 1);
    EXPECT_TRUE(IsPopupTrackingActive());
    EXPECT_EQ(pMenu->m_nKeys, 0);
    // Still visible, so the peeked right-button-down did not start closing the tree.
    EXPECT_TRUE(::IsWindowVisible(pMenu->GetSafeHwnd()));
}

TEST_F(PopupMenuTrackingTest, KeyReleasesNeverReachTheMenu)
{
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 100));
    WaitUntilShown(pMenu);
    // Key-up form of the lParam for the keyboard hook, named for what it stands for.
    const LPARAM lRelease = static_cast<LPARAM>(0xC0000001u);
    // The release is eaten (1) but never reaches the menu's key handler, so Escape's release does
    // not close the tree.
    EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_ESCAPE, lRelease), 1);
    EXPECT_EQ(pMenu->m_nKeys, 0);
    EXPECT_TRUE(IsPopupTrackingActive());
    // The same key as a press does reach the handler; Escape then closes the root only after the
    // posted WM_CLOSE is pumped.
    EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_ESCAPE, 1), 1);
    EXPECT_EQ(pMenu->m_nKeys, 1);
    kxgui::PumpUntilIdle(); // Escape closes the root through a posted WM_CLOSE
    EXPECT_FALSE(IsPopupTrackingActive());
}

TEST_F(PopupMenuTrackingTest, KeysFasterThanTheRepeatFilterAreDropped)
{
    // The hook clock is swapped for a fake one that the test moves by hand, so the key timing is
    // exact.
    ExtTestHooks().pfnClock = kxtest::FakeClock;
    kxtest::FakeClockNow() += CLOCKS_PER_SEC; // well after any key of an earlier test
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 300, 100));
    const struct
    {
        clock_t Step; // milliseconds since the previous call
        int Keys;     // keys the menu has seen afterwards
    } steps[] = {{0, 1}, {10, 1}, {9, 1}, {1, 2}, {5, 2}, {40, 3}};
    for (const auto& step : steps)
    {
        // Converts milliseconds to clock ticks: with 1000 ticks a second, 10 ms is 10 ticks.
        kxtest::FakeClockNow() += step.Step * CLOCKS_PER_SEC / 1000;
        // Every key is eaten by the hook, whether the filter lets it reach the menu or drops it.
        EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_DOWN, 1), 1);
        EXPECT_EQ(pMenu->m_nKeys, step.Keys) << step.Step;
    }
    // Assigning default hooks clears the fake clock as well as every other hook this test set.
    ExtTestHooks() = ExtPaintTestHooks();
}

// Under GDI exhaustion the animation surfaces cannot be made: the frames are
// skipped, yet the timer finishes the animation, the menu shows its finished
// look and takes keys.
int g_nRefusedSurfaces = 0;
// Stands in for the 32-bit DIB creation hook: reports no bits and no bitmap, as a failed
// allocation would, and counts each refusal.
HBITMAP RefuseDibSection(int, int, COLORREF** ppBits)
{
    if (ppBits != nullptr)
        *ppBits = nullptr;
    ++g_nRefusedSurfaces;
    return nullptr;
}

TEST_F(PopupMenuTrackingTest, AMenuWithoutAnimationSurfacesStillFinishesAndTakesKeys)
{
    // Fade is turned back on so the menu has animation frames that need the refused surfaces.
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    g_nRefusedSurfaces = 0;
    ExtTestHooks().pfnCreateDibSection32 = RefuseDibSection;
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 300, 100));
    // a few messages at a time: a menu that keeps asking for paints must
    // fail the wait, not keep the pump busy for ever
    const bool bFinished =
        kxgui::PumpUntil([] { return CExtPopupMenuTracker::Instance().GetAnimatingPopup() == nullptr; }, 5000,
                         []
                         {
                             MSG msg;
                             for (int i = 0; i < 50 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
                             {
                                 ::TranslateMessage(&msg);
                                 ::DispatchMessageA(&msg);
                             }
                         });
    // The hook is removed before the asserts, so a failing ASSERT does not leave later drawing
    // without surfaces.
    ExtTestHooks().pfnCreateDibSection32 = nullptr;
    ASSERT_TRUE(bFinished) << "the animation never finished";
    EXPECT_GT(g_nRefusedSurfaces, 0);
    EXPECT_TRUE(pMenu->m_animation.Finished);
    // No background bitmap could be made, so the finished menu paints without one.
    EXPECT_EQ(pMenu->m_bmpBackground.GetSafeHandle(), nullptr);

    kxgui::PumpUntilIdle();
    CRect rcClient;
    pMenu->GetClientRect(&rcClient);
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pMenu->GetSafeHwnd(), false);
    EXPECT_FALSE(kxgui::SaveArtifact(shot, "popup_menu_without_animation_surfaces.png").empty());
    // The pixel at mid-width in the first row inside the border must be the theme's menu
    // background, so the finished look was painted directly.
    EXPECT_EQ(shot.At(rcClient.Width() / 2, pMenu->GetMenuBorderSize()),
              g_PaintManager->GetMenuBackgroundColor(pMenu, 0));

    // A key sent through the test helper; the pump then waits until the menu's handler has counted
    // it.
    kxtest::PressMenuKey(VK_DOWN);
    EXPECT_TRUE(kxgui::PumpUntil([pMenu] { return pMenu->m_nKeys == 1; })) << "the key never reached the menu";
}

TEST_F(PopupMenuTrackingTest, CommonVisibleAncestorOnlyWhileNoMenuIsTracked)
{
    CWnd first, second;
    ASSERT_TRUE(first.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_pFrame, 1));
    // The second window is created without WS_VISIBLE, so checks that require visibility fail on
    // it.
    ASSERT_TRUE(second.CreateEx(0, "STATIC", "", WS_CHILD, CRect(20, 0, 30, 10), m_pFrame, 2));
    const HWND a = first.GetSafeHwnd(), b = second.GetSafeHwnd();
    EXPECT_TRUE(CExtPopupMenuWnd::HaveCommonVisibleAncestor(a, b, true, false, true));
    EXPECT_FALSE(CExtPopupMenuWnd::HaveCommonVisibleAncestor(a, b, true, true, true)); // b is hidden
    // With no second window, no common ancestor can be found.
    EXPECT_FALSE(CExtPopupMenuWnd::HaveCommonVisibleAncestor(a, nullptr, false, false, false));
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 300, 100));
    // While a menu is tracked, the call whose last argument is true fails on the same pair, while
    // the one with false still finds the frame.
    EXPECT_FALSE(CExtPopupMenuWnd::HaveCommonVisibleAncestor(a, b, false, false, true));
    EXPECT_TRUE(CExtPopupMenuWnd::HaveCommonVisibleAncestor(a, b, false, false, false));
    CloseActivePopupTree();
    first.DestroyWindow();
    second.DestroyWindow();
}

// ---- painting ----------------------------------------------------------------

const DWORD kStill = CExtPopupMenuWnd::TRACK_NO_ANIMATION | CExtPopupMenuWnd::TRACK_NO_SHADOW;

// The border ring of the captured menu must match the theme's border painted by itself over the
// background colour, with the item area left out.
TEST_F(PopupMenuTrackingTest, PaintsBackgroundAndBorderThroughTheTheme)
{
    CCountedMenu* pMenu = NewMenu();
    // Without animation and shadow, the capture is exactly the menu's final client image.
    ASSERT_TRUE(pMenu->TrackPopupMenu(kStill, 100, 120));
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pMenu->GetSafeHwnd(), false);
    CRect rcClient;
    pMenu->GetClientRect(&rcClient);
    // Checked before any pixel compare, so At() stays inside the capture.
    ASSERT_EQ(shot.width, rcClient.Width());

    // the theme's border over its background, painted apart
    kxgui::DibCanvas canvas(rcClient.Width(), rcClient.Height());
    CDC dc;
    dc.Attach(canvas.Dc());
    // The reference image is built like the menu: the background colour first, then the theme's
    // border over it.
    dc.FillSolidRect(&rcClient, g_PaintManager->GetMenuBackgroundColor(pMenu, 0));
    g_PaintManager->PaintMenuBorder(dc, rcClient, pMenu, 0);
    dc.Detach();
    const kxgui::PixelBuffer expected = canvas.Pixels();
    const int b = pMenu->GetMenuBorderSize();
    int nDiffer = 0;
    for (int y = 0; y < rcClient.Height(); ++y)
        for (int x = 0; x < rcClient.Width(); ++x)
        {
            // The ring is every pixel within b of an edge: with b = 2 and a width of 100, columns
            // 0, 1, 98 and 99 and the matching rows.
            const bool bRing = x < b || y < b || x >= rcClient.Width() - b || y >= rcClient.Height() - b;
            if (bRing && shot.At(x, y) != expected.At(x, y))
                ++nDiffer;
        }
    EXPECT_EQ(nDiffer, 0);
    // the gap above the first item is background
    EXPECT_EQ(shot.At(rcClient.Width() / 2, b), g_PaintManager->GetMenuBackgroundColor(pMenu, 0));
}

TEST_F(PopupMenuTrackingTest, CommandTargetPaintsItemsAndTheLeftArea)
{
    // The first case gives command 101 to the frame and keeps the left strip as background; the
    // second gives no item to the frame and has the frame paint the strip red.
    const struct
    {
        UINT OwnDrawnCmd;
        bool PaintLeftArea;
    } cases[] = {{101, false}, {0, true}};
    for (const auto& c : cases)
    {
        m_pFrame->m_nOwnDrawnCmd = c.OwnDrawnCmd;
        m_pFrame->m_bPaintLeftArea = c.PaintLeftArea;
        m_pFrame->m_nDrawItem = 0;
        CCountedMenu* pMenu = NewMenu();
        // A 12-pixel left strip so the left-area notification has an area to paint.
        pMenu->SetLeftAreaWidth(12);
        // TRACK_OWNER_DRAW makes the menu send the draw-item notification to the frame; the
        // counter shows it arrived.
        ASSERT_TRUE(pMenu->TrackPopupMenu(kStill | CExtPopupMenuWnd::TRACK_OWNER_DRAW, 100, 120));
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pMenu->GetSafeHwnd(), false);
        const COLORREF clrBack = g_PaintManager->GetMenuBackgroundColor(pMenu, 0);
        EXPECT_GT(m_pFrame->m_nDrawItem, 0);

        CRect rcClient;
        pMenu->GetClientRect(&rcClient);
        const int b = pMenu->GetMenuBorderSize();
        // The strip starts inside the border: with b = 3 it covers columns 3 to 14 and every row
        // between the top and bottom borders.
        const CRect rcLeft(b, b, b + 12, rcClient.bottom - b);
        // Every pixel of the strip is red when the frame painted it, otherwise every pixel is the
        // background.
        EXPECT_EQ(shot.CountColor(c.PaintLeftArea ? RGB(255, 0, 0) : clrBack, rcLeft),
                  rcLeft.Width() * rcLeft.Height());

        CRect rcNew, rcOpen;
        pMenu->ItemGetRect(0, rcNew, false);
        pMenu->ItemGetRect(1, rcOpen, false);
        const int nOpenBack = shot.CountColor(clrBack, rcOpen);
        if (c.OwnDrawnCmd == 101)
            EXPECT_EQ(nOpenBack, rcOpen.Width() * rcOpen.Height()); // nothing but the background
        else
            EXPECT_LT(nOpenBack, rcOpen.Width() * rcOpen.Height()); // the theme drew the item
        // Item 0 is not given to the frame in either case, so the theme paints it and some of its
        // pixels differ from the background.
        EXPECT_LT(shot.CountColor(clrBack, rcNew), rcNew.Width() * rcNew.Height());
        CloseActivePopupTree();
    }
}

// ---- layout ------------------------------------------------------------------

TEST_F(PopupMenuTrackingTest, LayoutHidesRedundantSeparatorsAndRarelyUsedCommands)
{
    // A separator at each end around two commands, so the layout has leading and trailing
    // separators to hide.
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(hMenu, MF_STRING, 100, "&New");
    ::AppendMenuA(hMenu, MF_STRING, 101, "&Open");
    ::AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
    const struct
    {
        // With own items all commands count as used: two show and the end separators are hidden.
        // Without them both commands are rarely used, nothing shows and the menu is collapsed.
        bool OwnItems; // else commands never used yet: all rarely used
        int Displayed;
        bool Collapsed;
    } cases[] = {{true, 2, false}, {false, 0, true}};
    for (const auto& c : cases)
    {
        // A menu on the stack that is never tracked: only the layout is computed, so no window or
        // tracker is involved.
        CExtPopupMenuWnd menu;
        ASSERT_TRUE(menu.UpdateFromMenuHandle(Target(), hMenu, false, true, c.OwnItems));
        menu.SyncItems();
        int nDisplayed = 0, nHeight = 0;
        for (int i = 0; i < menu.ItemGetCount(); ++i)
            if (menu.GetItemAt(i).IsDisplayed())
            {
                ++nDisplayed;
                nHeight += menu.GetItemAt(i).GetFullHeight();
                EXPECT_FALSE(menu.GetItemAt(i).IsSeparator());
            }
        EXPECT_EQ(nDisplayed, c.Displayed);
        // The content height is the sum of the heights of the displayed items only.
        EXPECT_EQ(menu.m_nContentHeight, nHeight);
        EXPECT_GE(menu.m_nContentWidth, 80);
        EXPECT_EQ((menu.GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED) != 0, c.Collapsed);
        // showing every item needs no expansion, and shows the separators at
        // both ends too
        menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_SHOW_ALL);
        menu.SyncItems();
        // Showing all items clears both the collapsed and the expanded state.
        EXPECT_EQ(menu.GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);
        EXPECT_EQ(menu.GetMenuState() & CExtPopupMenuWnd::MENU_EXPANDED, 0);
        int nAllHeight = 0;
        for (int i = 0; i < menu.ItemGetCount(); ++i)
        {
            EXPECT_TRUE(menu.GetItemAt(i).IsDisplayed()) << i;
            nAllHeight += menu.GetItemAt(i).GetFullHeight();
        }
        EXPECT_EQ(menu.ItemGetCount(), 4);
        // With all four items shown, including both separators, the content height becomes the sum
        // over all of them.
        EXPECT_EQ(menu.m_nContentHeight, nAllHeight);
    }
    ::DestroyMenu(hMenu);
}

TEST_F(PopupMenuTrackingTest, ATextTheCommandUiLengthensFitsTheMenuItOpens)
{
    // A text longer than the resource text, which the command-UI handler for command 100 puts on
    // the item when the menu updates its items.
    m_pFrame->m_sNewText = "&New project from the disc in the drive, every title set";
    CCountedMenu* pMenu = NewMenu();
    // nothing hidden, so no expansion lays the menu out on the way
    for (int i = 0; i < pMenu->ItemGetCount(); ++i)
        pMenu->ItemSetDisplayed(i, true);
    ASSERT_EQ(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);
    // Width before tracking, when the item still had its resource text.
    const int nWidthBefore = pMenu->m_nContentWidth;
    ASSERT_TRUE(pMenu->TrackPopupMenu(kStill, 100, 120));
    kxgui::PumpUntilIdle();
    int nIndex = -1;
    for (int i = 0; i < pMenu->ItemGetCount() && nIndex < 0; ++i)
        if (pMenu->GetItemAt(i).GetCmdID() == 100)
            nIndex = i;
    ASSERT_GE(nIndex, 0);
    const CExtPopupMenuWnd::MENUITEMDATA& mi = pMenu->GetItemAt(nIndex);
    EXPECT_EQ(mi.GetText(), m_pFrame->m_sNewText);
    const int nItemWidth = mi.GetFullWidth();
    // The new text made the item wider than the whole menu was before, so the checks below test
    // real growth.
    ASSERT_GT(nItemWidth, nWidthBefore);
    EXPECT_GE(pMenu->m_nContentWidth, nItemWidth);
    CRect rcWnd;
    pMenu->GetWindowRect(&rcWnd);
    // The window must hold the widest item plus the border on both sides.
    EXPECT_GE(rcWnd.Width(), nItemWidth + 2 * pMenu->GetMenuBorderSize());
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pMenu->GetSafeHwnd(), false);
    EXPECT_FALSE(kxgui::SaveArtifact(shot, "popup_menu_text_from_command_ui.png").empty());
}

TEST_F(PopupMenuTrackingTest, ExpandingShowsTheRarelyUsedCommandsAndGrowsTheWindow)
{
    // Collapsing and fade are turned on for this test only; TearDown restores the same values it
    // always restores.
    CExtPopupMenuWnd::g_bCollapseRarelyUsed = true;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 100, 120));
    kxgui::PumpUntilIdle();
    // With collapsing on and the profile's commands never used, the menu shows collapsed.
    ASSERT_NE(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);
    CRect rcBefore;
    pMenu->GetWindowRect(&rcBefore);
    // Expanding is only tried once the show animation has ended.
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the menu's show animation never ended";
    pMenu->DoExpand();
    EXPECT_NE(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_EXPANDED, 0);
    EXPECT_EQ(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the menu's expand animation never ended";
    CRect rcAfter;
    pMenu->GetWindowRect(&rcAfter);
    EXPECT_GT(rcAfter.Height(), rcBefore.Height());
    // The window grows while its top-left corner stays where it was.
    EXPECT_EQ(rcAfter.TopLeft(), rcBefore.TopLeft());
    // Item 0 was hidden while collapsed and is displayed after the expansion.
    EXPECT_TRUE(pMenu->GetItemAt(0).IsDisplayed());
    // One expansion sends exactly one expanded notice to the frame.
    EXPECT_EQ(m_pFrame->m_nExpanded, 1);
    EXPECT_FALSE(
        kxgui::SaveArtifact(kxgui::CaptureScreen(pMenu->GetSafeHwnd(), false), "popup_menu_expanded.png").empty());
}

TEST_F(PopupMenuTrackingTest, ExpandingWithNothingHiddenOnlyUpdatesTheWindowAndStillNotifies)
{
    // rarely used commands are not collapsed here: every item already shows
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(kStill, 100, 120));
    kxgui::PumpUntilIdle();
    ASSERT_EQ(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the menu's show animation never ended";
    CRect rcBefore;
    pMenu->GetWindowRect(&rcBefore);
    const int nAnimations = pMenu->m_nAnimations;
    // Nothing is hidden here, so the expansion only sets the expanded state and notifies; the
    // checks below show that nothing else changed.
    pMenu->DoExpand();
    EXPECT_NE(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_EXPANDED, 0);
    EXPECT_EQ(m_pFrame->m_nExpanded, 1);
    // neither hidden, moved nor animated again
    EXPECT_TRUE(pMenu->IsWindowVisible());
    CRect rcAfter;
    pMenu->GetWindowRect(&rcAfter);
    EXPECT_EQ(rcAfter, rcBefore);
    // No new animation started and none is running afterwards.
    EXPECT_EQ(pMenu->m_nAnimations, nAnimations);
    EXPECT_EQ(Tracker().GetAnimatingPopup(), nullptr);
}

// ---- screenshots -------------------------------------------------------------

// What the screen shows over the frame: each window's own surface is
// captured and laid over the frame's at its place, the last on top.
kxgui::PixelBuffer ComposeOverFrame(HWND hWndFrame, std::initializer_list<HWND> windows)
{
    // The frame's capture is the base; each listed window is then copied over it in list order, so
    // later windows cover earlier ones.
    kxgui::PixelBuffer image = kxgui::CaptureScreen(hWndFrame, false);
    RECT rcFrame;
    ::GetWindowRect(hWndFrame, &rcFrame);
    for (HWND hWnd : windows)
    {
        const kxgui::PixelBuffer part = kxgui::CaptureScreen(hWnd, false);
        RECT rc;
        ::GetWindowRect(hWnd, &rc);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
            {
                // Maps a window pixel into frame coordinates: with the frame at (0, 0) and a menu
                // at (40, 60), menu pixel (0, 0) lands at (40, 60).
                const int tx = rc.left - rcFrame.left + x, ty = rc.top - rcFrame.top + y;
                POINT pt = {rc.left + x, rc.top + y};
                // Skips pixels outside the frame image and pixels where another window is on top
                // at that screen point.
                if (tx < 0 || ty < 0 || tx >= image.width || ty >= image.height || ::WindowFromPoint(pt) != hWnd)
                    continue;
                image.pixels[static_cast<size_t>(ty) * image.width + tx] =
                    part.pixels[static_cast<size_t>(y) * part.width + x];
            }
    }
    return image;
}

// The combined-area callback of the drop-down test: the button that opened
// the menu, drawn pushed.
void PaintOpeningButton(LPVOID pCookie, CDC& dc, const CWnd& wndPopup, const CRect& rcExcludeArea, int)
{
    // The exclude area arrives in screen coordinates and is turned into the popup's client
    // coordinates before painting.
    CRect rc(rcExcludeArea);
    wndPopup.ScreenToClient(&rc);
    CExtPaintManager::PushButtonParams pbp(
        nullptr, true, rc, "Button", nullptr, true, false, true, false, true, true, false, false,
        CExtPaintManager::PushButtonParams::AlignCenter | CExtPaintManager::PushButtonParams::AlignVCenter);
    g_PaintManager->PaintPushButton(dc, pbp);
    // The cookie points to the test's int, so the test can see that the menu called back at least
    // once.
    ++*static_cast<int*>(pCookie);
}

TEST_F(PopupMenuTrackingTest, ScreenshotsOfTrackedMenus)
{
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    // The test themes 0 to 2 each get a capture; the theme is installed and the frame repainted in
    // it before its menu opens.
    for (int nTheme = 0; nTheme < 3; ++nTheme)
    {
        g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme));
        m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CCountedMenu* pMenu = NewMenu();
        CPoint ptMenu(40, 60);
        m_pFrame->ClientToScreen(&ptMenu);
        // The menu opens at the frame's client point (40, 60) converted to screen coordinates.
        ASSERT_TRUE(pMenu->TrackPopupMenu(0, ptMenu.x, ptMenu.y));
        kxgui::PumpUntilIdle();
        // the sub-menu opens as the highlight opens it: beside its item,
        // the parent item repainted inside a combined area
        const int nMore = 3;
        ASSERT_TRUE(pMenu->GetItemAt(nMore).IsPopup());
        CExtPopupMenuWnd* pSub = pMenu->GetItemAt(nMore).GetPopup();
        CRect rcItem;
        pMenu->ItemGetRect(nMore, rcItem, true);
        pMenu->ClientToScreen(&rcItem);
        pMenu->ItemFocusSet(nMore, false, true);
        // Only the bits of this mask are taken over from the parent's flags; the next lines add
        // the theme-combine flag when the item is marked to open beside its item.
        DWORD dwSubFlags = pMenu->TrackFlagsGet() & 0x1600;
        if ((pMenu->GetItemAt(nMore).m_nStateFlags & CExtPopupMenuWnd::MENUITEMDATA::STATE_SUBMENU_SIDE) != 0)
            dwSubFlags |= CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME;
        // The cookie is the item index, which the painting callback receives along with the item's
        // screen rect, so it can repaint that parent item inside the combined area.
        ASSERT_TRUE(pSub->TrackPopupMenuImpl(dwSubFlags, rcItem.right, rcItem.top, &rcItem,
                                             reinterpret_cast<LPVOID>(static_cast<INT_PTR>(nMore)),
                                             &CExtPopupMenuWnd::PaintParentItem, true));
        kxgui::PumpUntilIdle();
        CRect rcSub;
        pSub->GetWindowRect(&rcSub);
        EXPECT_TRUE(pSub->IsWindowVisible());
        EXPECT_TRUE(pSub->IsSubMenuOfPopupMenu());
        EXPECT_FALSE(pMenu->IsSubMenuOfPopupMenu());
        // The sub-menu begins no further left than the middle of its item, so it opens beside the
        // item rather than over it.
        EXPECT_GE(rcSub.left, rcItem.left + rcItem.Width() / 2);
        const std::string name = std::string("popup_menu_tracked_") + ExtTestThemeName(nTheme) + ".png";
        EXPECT_FALSE(
            kxgui::SaveArtifact(ComposeOverFrame(Target(), {pMenu->GetSafeHwnd(), pSub->GetSafeHwnd()}), name).empty());
        CloseActivePopupTree();
    }
    // Theme 2 is installed for the rest of the test; the saved file names call it office2003.
    g_PaintManager.InstallPaintManager(NewExtTestTheme(2));

    // a menu taller than the work area: clamped and scrolling
    HMENU hMenu = ::CreatePopupMenu();
    char szText[32];
    // Eighty commands, 2000 to 2079, make a menu taller than the work area.
    for (int i = 0; i < 80; ++i)
    {
        ::wsprintfA(szText, "Item number %d", i + 1);
        ::AppendMenuA(hMenu, MF_STRING, 2000 + i, szText);
    }
    auto* pTall = new CCountedMenu;
    ASSERT_TRUE(pTall->UpdateFromMenuHandle(Target(), hMenu, false));
    ::DestroyMenu(hMenu);
    // TRACK_SHOW_ALL shows every item, so all eighty count toward the menu's height.
    ASSERT_TRUE(pTall->TrackPopupMenu(CExtPopupMenuWnd::TRACK_SHOW_ALL, 500, 100));
    kxgui::PumpUntilIdle();
    CRect rcTall;
    pTall->GetWindowRect(&rcTall);
    CExtPaintManager::MonitorParams mp;
    CExtPaintManager::GetMonitorParamsFromRect(mp, rcTall);
    // Both edges are clamped to the work area of the monitor under the menu, and the menu is then
    // in the scrolling state.
    EXPECT_EQ(rcTall.bottom, mp.WorkArea.bottom);
    EXPECT_EQ(rcTall.top, mp.WorkArea.top);
    EXPECT_NE(pTall->GetMenuState() & CExtPopupMenuWnd::MENU_SCROLLING, 0);
    EXPECT_FALSE(
        kxgui::SaveArtifact(kxgui::CaptureScreen(pTall->GetSafeHwnd(), false), "popup_menu_scrollable_office2003.png")
            .empty());
    CloseActivePopupTree();

    // a drop-down drawn combined with the button that opened it
    CWnd button;
    // A visible button child of the frame whose screen rect gives the menu's exclude area.
    ASSERT_TRUE(button.CreateEx(0, "BUTTON", "Button", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 44), m_pFrame, 1));
    CRect rcButton;
    button.GetWindowRect(&rcButton);
    int nCallbacks = 0;
    CCountedMenu* pDrop = NewMenu();
    // The menu is aligned below the button and combined with it; the callback paints the button
    // pushed and counts its calls in nCallbacks.
    ASSERT_TRUE(pDrop->TrackPopupMenu(CExtPopupMenuPlacement::AlignBottom | CExtPopupMenuWnd::TRACK_COMBINE,
                                      rcButton.left, rcButton.bottom, &rcButton, &nCallbacks, &PaintOpeningButton));
    kxgui::PumpUntilIdle();
    // Opening below the button sets the combine side to CombineBelow.
    EXPECT_EQ(pDrop->GetCombineSide(), CExtPopupMenuPlacement::CombineBelow);
    EXPECT_GT(nCallbacks, 0);
    EXPECT_FALSE(
        kxgui::SaveArtifact(ComposeOverFrame(Target(), {pDrop->GetSafeHwnd()}), "popup_menu_dropdown_office2003.png")
            .empty());
    CloseActivePopupTree();
    button.DestroyWindow();
}

// Whether a is above b in the z-order.
bool IsAbove(HWND a, HWND b)
{
    // GW_HWNDNEXT walks down the z-order from a; reaching b means a is above b. When a equals b,
    // or b is not found, the result is false.
    for (HWND h = ::GetWindow(a, GW_HWNDNEXT); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h == b)
            return true;
    return false;
}

TEST_F(PopupMenuTrackingTest, AClickOnAMenuTrackedWithoutHooksBringsItsOpenSubMenuAlong)
{
    CCountedMenu* pMenu = NewMenu();
    // Without hooks, the menu gets mouse input only through its own window, so this test uses a
    // real click on it.
    ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_HOOKS | CExtPopupMenuWnd::TRACK_NO_ANIMATION |
                                          CExtPopupMenuWnd::TRACK_NO_SHADOW,
                                      100, 100));
    ASSERT_TRUE(kxgui::PumpUntil([&] { return pMenu->GetSafeHwnd() != nullptr && pMenu->IsWindowVisible(); }))
        << "the menu showing";
    // "&More" opens its sub-menu
    const int nMore = 3;
    // Focusing "&More" opens its sub-menu.
    pMenu->ItemFocusSet(nMore, true, true);
    CExtPopupMenuWnd* pSub = pMenu->ItemGetPopup(nMore);
    ASSERT_NE(pSub, nullptr);
    ASSERT_TRUE(kxgui::PumpUntil([&] { return pSub->GetSafeHwnd() != nullptr && pSub->IsWindowVisible(); }))
        << "the sub-menu showing";

    // a top-most window comes over the sub-menu and the right end of the menu
    CRect rcMenu, rcSub;
    pMenu->GetWindowRect(&rcMenu);
    pSub->GetWindowRect(&rcSub);
    CRect rcCover(rcSub);
    rcCover.left = rcMenu.CenterPoint().x;
    // The cover spans from the menu's middle to past the sub-menu and reaches 4 pixels above and
    // below it, so it hides the sub-menu and the right half of the menu.
    rcCover.InflateRect(0, 4);
    const HWND hCover = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "STATIC", "",
                                          WS_POPUP | WS_VISIBLE, rcCover.left, rcCover.top, rcCover.Width(),
                                          rcCover.Height(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hCover, nullptr);
    ::SetWindowPos(hCover, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    kxgui::PumpUntilIdle();
    // The setup is valid only if the cover really is above the sub-menu before the click.
    ASSERT_TRUE(IsAbove(hCover, pSub->m_hWnd));

    // a real click on the uncovered left part of the separator's row
    CRect rcSeparator;
    pMenu->ItemGetRect(2, rcSeparator);
    // Six pixels into the separator's row, in the uncovered left part of the menu.
    CPoint ptClick(rcSeparator.left + 6, rcSeparator.CenterPoint().y);
    // Client x plus the menu's left edge gives an approximate screen x, which must stay left of
    // the cover so that the click lands on the menu.
    ASSERT_LT(ptClick.x + rcMenu.left, rcCover.left);
    kxgui::Click(pMenu->m_hWnd, ptClick);
    // The click must bring the sub-menu back above the cover, with the menu right behind it,
    // without making the menu the foreground window.
    EXPECT_TRUE(kxgui::PumpUntil([&] { return IsAbove(pSub->m_hWnd, hCover); }))
        << "the sub-menu coming above the window that covered it";
    EXPECT_EQ(::GetWindow(pSub->m_hWnd, GW_HWNDNEXT), pMenu->m_hWnd) << "the menu right behind its sub-menu";
    EXPECT_TRUE(pSub->IsWindowVisible());
    EXPECT_NE(::GetForegroundWindow(), pMenu->m_hWnd);
    ::DestroyWindow(hCover);
}

TEST_F(PopupMenuTrackingTest, APressOnTheOwnersCaptionClosesTheTreeAndMovesOnToTheCaption)
{
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 100));
    WaitUntilShown(pMenu);
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    POINT ptCaption = {rcFrame.left + 60,
                       rcFrame.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2};
    // Checked first so that a point missing the caption fails here rather than testing a click
    // elsewhere.
    ASSERT_EQ(m_pFrame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptCaption.x, ptCaption.y)), HTCAPTION);
    ::ScreenToClient(Target(), &ptCaption);
    kxgui::InputScript().Click(Target(), ptCaption).Send();
    EXPECT_TRUE(kxgui::PumpUntil([&] { return !IsPopupTrackingActive(); })) << "the menu closing";
    kxgui::PumpUntilIdle();
    EXPECT_EQ(CCountedMenu::g_nDeleted, 1);
    // After closing the tree, the caption press still reaches the frame, whose handler only counts
    // it.
    EXPECT_EQ(m_pFrame->m_nNcLButtonDown, 1);
}

// A menu tracked without hooks keeps its hidden window when it closes; shown
// again, it paints at once rather than at the next paint message.
TEST_F(PopupMenuTrackingTest, AMenuWithoutHooksShownAgainPaintsWhileItShows)
{
    CCountedMenu* pMenu = NewMenu();
    ASSERT_TRUE(
        pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_HOOKS | CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 100));
    ASSERT_TRUE(kxgui::PumpUntil([&] { return pMenu->GetSafeHwnd() != nullptr && pMenu->IsWindowVisible(); }))
        << "the menu showing";
    kxgui::PumpUntilIdle();
    // A menu tracked without hooks keeps its window, now hidden, when its tree closes.
    pMenu->CloseTree(false);
    ASSERT_TRUE(::IsWindow(pMenu->GetSafeHwnd()));
    ASSERT_FALSE(pMenu->IsWindowVisible());
    kxgui::PumpUntilIdle();
    // Counted after the pump so that only paints caused by the next ShowWindow call are measured.
    const int nBefore = m_pFrame->m_nDrawBackground;
    pMenu->ShowWindow(SW_SHOWNA);
    // The background notice arrives during the ShowWindow call itself, before any paint message is
    // pumped.
    EXPECT_EQ(m_pFrame->m_nDrawBackground, nBefore + 1);
}

// Every menu window has the menu class, also after the thread registered
// other classes (as a progress window does, a double-click class with the
// busy cursor) since the first menu was shown.
TEST_F(PopupMenuTrackingTest, MenusKeepTheirClassAfterOtherRegistrations)
{
    CCountedMenu* pFirst = NewMenu();
    ASSERT_TRUE(pFirst->TrackPopupMenu(0, 100, 120));
    CloseActivePopupTree();
    ASSERT_FALSE(IsPopupTrackingActive());
    // Registers a class with double clicks and the busy cursor after a menu has already been
    // shown, as the comment above describes.
    ASSERT_NE(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_APPSTARTING),
                                  ::GetSysColorBrush(COLOR_BTNFACE)),
              nullptr);
    CCountedMenu* pSecond = NewMenu();
    ASSERT_TRUE(pSecond->TrackPopupMenu(0, 100, 120));
    const HWND hWnd = pSecond->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hWnd));
    // The menu's class style is exactly CS_SAVEBITS, with no CS_DBLCLKS or redraw bits from the
    // class registered in between.
    EXPECT_EQ(::GetClassLongA(hWnd, GCL_STYLE), static_cast<DWORD>(CS_SAVEBITS));
    // The menu's cursor is the standard arrow, not the busy cursor of the other class.
    EXPECT_EQ(reinterpret_cast<HCURSOR>(::GetClassLongPtrA(hWnd, GCLP_HCURSOR)), ::LoadCursorA(nullptr, IDC_ARROW));
    CloseActivePopupTree();
}

// A sub-menu the theme joins to its item, too wide for either side of the
// item, ends on its own; it then takes its parent's flags as a sub-menu that
// was never joined does.
TEST_F(PopupMenuTrackingTest, AJoinedSubMenuWithoutRoomBesideItsItemOpensAsAPlainOne)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    // This test needs a theme that joins sub-menus to their items; the assert stops it when the
    // installed theme does not.
    ASSERT_TRUE(g_PaintManager->IsMenuMustCombineParent());
    auto* pMenu = new CCountedMenu;
    ASSERT_TRUE(pMenu->CreatePopupMenu(Target()));
    // Ninety 'M' characters make each sub-menu wider than the room on either side of its item.
    const CString sWide('M', 90);
    for (int i = 0; i < 2; ++i)
    {
        // Two popup items, each getting its own sub-menu with one wide command.
        ASSERT_TRUE(pMenu->ItemInsertCommand(CExtPopupMenuWnd::CMD_POPUP, -1, i == 0 ? "&Joined" : "&Plain"));
        ASSERT_TRUE(pMenu->ItemGetPopup(i)->ItemInsertCommand(0x7F00 + i, -1, sWide));
    }
    // Only the first item is marked to open beside its item; the second is the plain case to
    // compare with.
    pMenu->GetItemAt(0).SetStateBit(CExtPopupMenuWnd::MENUITEMDATA::STATE_SUBMENU_SIDE, true);
    // a drop-down below a button in the middle of the screen
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    // A 40-pixel wide button centred near the top of the screen: on a 1920-pixel screen it covers
    // x 940 to 980, so neither side of the screen has room for a 90-character sub-menu.
    const CRect rcButton(cxScreen / 2 - 20, 100, cxScreen / 2 + 20, 120);
    ASSERT_TRUE(pMenu->TrackPopupMenu(CExtPopupMenuPlacement::AlignBottom | CExtPopupMenuWnd::TRACK_SHOW_ALL |
                                          CExtPopupMenuWnd::TRACK_NO_ANIMATION,
                                      rcButton.left, rcButton.bottom, &rcButton));
    ASSERT_TRUE(kxgui::PumpUntil([&] { return pMenu->GetSafeHwnd() != nullptr && pMenu->IsWindowVisible(); }))
        << "the menu showing";
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "joined" : "plain");
        pMenu->ItemFocusSet(i, true, true);
        CExtPopupMenuWnd* pSub = pMenu->ItemGetPopup(i);
        ASSERT_NE(pSub, nullptr);
        ASSERT_TRUE(kxgui::PumpUntil([&] { return pSub->GetSafeHwnd() != nullptr && pSub->IsWindowVisible(); }))
            << "the sub-menu showing";
        CRect rcItem, rcSub;
        pMenu->ItemGetRect(i, rcItem);
        pMenu->ClientToScreen(&rcItem);
        pSub->GetWindowRect(&rcSub);
        // wider than the room on either side of its item
        ASSERT_GT(rcSub.Width(), std::max<int>(rcItem.left, cxScreen - rcItem.right));
        // The too-wide joined sub-menu drops the join, with no combine side, and takes its
        // parent's TRACK_SHOW_ALL flag, as the plain one does.
        EXPECT_FALSE(pSub->m_bCombineWithEA);
        EXPECT_EQ(pSub->GetCombineSide(), 0);
        EXPECT_NE(pSub->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_SHOW_ALL, 0u);
        // Clearing the focus closes the open sub-menu, and the wait confirms that its window is
        // gone before the next item is tried.
        pMenu->ItemFocusSet(-1, false, true);
        ASSERT_TRUE(kxgui::PumpUntil([&] { return pSub->GetSafeHwnd() == nullptr; })) << "the sub-menu closing";
    }
    CloseActivePopupTree();
}

} // namespace
