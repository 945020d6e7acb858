// A docked pane's window messages: the bars menu on right-button releases,
// closing, focus tracking at idle time and frame layout requests.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace control_bar_messages_test
{

// Other panes in these tests take kIdPane plus 1 to 7, so no pane made inside a test shares the
// fixture pane's id.
const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 70;

// The pane's content: its context menu requests go on to the pane, as those
// of a window without a menu of its own do.
class CContentWnd : public CWnd
{
public:
    // Counting after the base processing means the count rises only once default processing has
    // passed the request on to the pane. The click test waits on this count, so the pane's
    // OnContextMenu has already run when the test goes on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_CONTEXTMENU)
            ++m_nContextMenus;
        return lResult;
    }
    int m_nContextMenus = 0;
};

// Each test starts with an 800 by 600 frame that has docking enabled and a command profile
// attached. It holds one pane docked in the top row, whose only child is the content window.
class ExtControlBarMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 800, 600)));
        kxgui::Activate(m_frame.m_hWnd);
        // DockNewPane looks up the top dock bar by its id, so the frame's dock bars must exist
        // before any pane is docked.
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(g_CmdManager->SetupProfile("bar-messages-test", m_frame.m_hWnd));
        ASSERT_TRUE(DockNewPane(m_pane, "Pane", kIdPane));
        ASSERT_TRUE(m_child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                     CRect(0, 0, 10, 10), &m_pane, 1));
        // The layout gives the pane its docked size, and the pane fits its child to that size.
        // Pumping lets delayed layouts and idle updates finish before a test reads any rectangles
        // or flags.
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // Makes the pane and docks it in the frame's top inner row.
    bool DockNewPane(CExtControlBar& pane, LPCTSTR lpszText, UINT nId, DWORD dwExtraStyle = 0)
    {
        // dwExtraStyle lets a caller add CBRS_GRIPPER, for example for a page that is about to be
        // tabbed.
        if (!pane.Create(lpszText, &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP | dwExtraStyle))
            return false;
        pane.EnableDocking(CBRS_ALIGN_ANY);
        auto* pOuter = static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP));
        pOuter->GetCircleDockBar(1)->DockControlBar(&pane, nullptr);
        return true;
    }
    // Makes the pane and floats it in the toolkit's floating frame; that
    // frame, null when it is not one.
    CFrameWnd* FloatNewPane(CExtControlBar& pane, LPCTSTR lpszText, UINT nId)
    {
        // The gripper gives the floating pane a caption of its own, whose buttons the resize test
        // counts.
        if (!pane.Create(lpszText, &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER))
            return nullptr;
        pane.EnableDocking(CBRS_ALIGN_ANY);
        if (!pane.FloatAt(300, 200, CBRS_ALIGN_TOP))
            return nullptr;
        // Pumping lets the floating frame's delayed layout run before its parent frame is read.
        kxgui::PumpUntilIdle();
        CFrameWnd* pFloat = pane.GetParentFrame();
        // Callers assert on null, so a pane that floats in some other kind of frame fails the test
        // early.
        return pFloat != nullptr && pFloat->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)) ? pFloat : nullptr;
    }
    // The profile is detached through the frame's handle, so this has to happen before
    // DestroyWindow clears m_hWnd. Open popups are closed first so that none outlives the frame.
    void TearDown() override
    {
        CloseActivePopupTree();
        g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }

    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CExtControlBar m_pane;
    CContentWnd m_child;
};

// This pins the hook's type, so the override below keeps taking a client point as a POINT.
static_assert(std::is_same_v<decltype(&CExtControlBar::HandleMouseMove), bool (CExtControlBar::*)(UINT, POINT)>,
              "a pane's mouse-move hook takes the client point as a POINT");

// Counts the moves that reach its mouse-move hook and keeps the last point.
class CMoveCountingPane : public CExtControlBar
{
public:
    bool HandleMouseMove(UINT nFlags, POINT ptClient) override
    {
        ++m_nMoves;
        m_ptLast = ptClient;
        return CExtControlBar::HandleMouseMove(nFlags, ptClient);
    }
    int m_nMoves = 0;
    CPoint m_ptLast;
};

// Moves made during docking and layout are discarded by the reset. A single sent move must then
// reach the override exactly once, with its point unchanged from the lParam (7, 9).
TEST_F(ExtControlBarMessagesTest, AMouseMoveReachesTheHookOfADerivedPaneOnce)
{
    CMoveCountingPane pane;
    ASSERT_TRUE(DockNewPane(pane, "Counting", kIdPane + 1));
    m_frame.RecalcLayout();
    kxgui::PumpUntilIdle();
    pane.m_nMoves = 0;
    pane.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));
    EXPECT_EQ(pane.m_nMoves, 1);
    EXPECT_EQ(pane.m_ptLast, CPoint(7, 9));
    // The pane object lives on the stack, so its window is destroyed before the object goes.
    pane.DestroyWindow();
}

// TrackBarsMenu reads the cursor with GetCursorPos and ignores the message's point. The cursor is
// therefore placed in the client area, where a non-fixed pane's WM_RBUTTONUP returns before
// opening any menu.
TEST_F(ExtControlBarMessagesTest, RightButtonReleaseShowsTheBarsMenuOffTheClientArea)
{
    CRect rcClient;
    m_pane.GetClientRect(&rcClient);
    m_pane.ClientToScreen(&rcClient);
    ASSERT_FALSE(rcClient.IsRectEmpty());
    ::SetCursorPos(rcClient.CenterPoint().x, rcClient.CenterPoint().y);
    m_pane.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(m_frame.m_arrPopupMenuEvents.empty());
    EXPECT_FALSE(IsPopupTrackingActive());

    // The cursor still rests in the client area, yet a release in the caption opens the menu.
    // TrackBarsMenu's client-area check applies only to WM_RBUTTONUP.
    m_pane.SendMessage(WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(rcClient.left, rcClient.top));
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_frame.m_arrPopupMenuEvents.size(), 2u);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nEventType, 2);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].hWndSource, m_pane.m_hWnd);
    // The menu is the one of a right-button release, whatever opened it.
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nSourceMessage, static_cast<UINT>(WM_RBUTTONUP));
    EXPECT_TRUE(IsPopupTrackingActive());
}

TEST_F(ExtControlBarMessagesTest, FocusIsTrackedAtIdleUntilTheBarCloses)
{
    // the child fills the pane's client area
    CRect rcClient, rcChild;
    m_pane.GetClientRect(&rcClient);
    m_child.GetWindowRect(&rcChild);
    m_pane.ScreenToClient(&rcChild);
    EXPECT_EQ(rcChild, rcClient);

    // The pane hands the focus on to its child, so the focus ends up inside the pane rather than
    // on it.
    m_pane.SetFocus();
    EXPECT_EQ(::GetFocus(), m_child.m_hWnd);
    EXPECT_FALSE(m_pane.m_bFocusInside);
    // m_bFocusInside changes only in OnUpdateCmdUI, which finds the focused child through IsChild.
    // Until an idle update runs, the flag keeps its old false.
    m_pane.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(m_pane.m_bFocusInside);

    m_frame.SetFocus();
    m_pane.SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(m_pane.m_hWnd));
    m_pane.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    // The focus has moved to the frame, so the stale true shows that no update ran after the
    // close.
    EXPECT_TRUE(m_pane.m_bFocusInside); // no more updates
}

// Its command-UI update closes or destroys it, as a handler of the update
// may; counts the updates that run.
class CSelfClosingPane : public CExtControlBar
{
public:
    // bDestroy chooses between destroying the window and only closing it, both from inside the
    // update.
    explicit CSelfClosingPane(bool bDestroy) : m_bDestroy(bDestroy) {}
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHandler) override
    {
        ++m_nUpdates;
        // The base update runs first, so the close or destroy happens while DoUpdateCmdUI is still
        // inside its call.
        CExtControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHandler);
        if (m_bDestroy)
            DestroyWindow();
        else
            SendMessage(WM_CLOSE);
    }
    const bool m_bDestroy;
    int m_nUpdates = 0;
};

TEST_F(ExtControlBarMessagesTest, ABarClosedOrDestroyedDuringItsUpdateGetsNoMoreUpdates)
{
    for (const bool bDestroy : {false, true})
    {
        // The same id is reused in each pass, so the previous pane must be destroyed and laid out
        // away before the next one is made.
        CSelfClosingPane pane(bDestroy);
        ASSERT_TRUE(DockNewPane(pane, "Closing", kIdPane + 1));
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
        const HWND hPane = pane.m_hWnd;
        ::SendMessageA(hPane, WM_IDLEUPDATECMDUI, TRUE, 0);
        EXPECT_EQ(pane.m_nUpdates, 1) << bDestroy;
        EXPECT_EQ(::IsWindow(hPane) != FALSE, !bDestroy);
        // After the call, DoUpdateCmdUI sees that the window is gone or closing, so it leaves the
        // suspension set.
        EXPECT_TRUE(pane.m_bUpdateSuspended) << bDestroy;
        // While suspended, DoUpdateCmdUI returns true at once and does not call OnUpdateCmdUI, so
        // the count stays at 1.
        EXPECT_TRUE(pane.DoUpdateCmdUI(TRUE)) << bDestroy;
        if (!bDestroy)
        {
            ::SendMessageA(hPane, WM_IDLEUPDATECMDUI, TRUE, 0);
            pane.DestroyWindow();
        }
        EXPECT_EQ(pane.m_nUpdates, 1) << bDestroy;
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
}

TEST_F(ExtControlBarMessagesTest, NoLayoutRequestsWhileTheMainWindowIsMinimized)
{
    m_frame.ShowWindow(SW_MINIMIZE);
    kxgui::PumpUntilIdle();
    // Clearing the flags means only this call's request can set idleLayout.
    m_frame.m_nIdleFlags = 0;
    // The top-level window's placement reports SW_SHOWMINIMIZED, so RequestFrameRecalcLayout
    // returns before asking for any layout.
    m_pane.RequestFrameRecalcLayout();
    EXPECT_EQ(m_frame.m_nIdleFlags & CFrameWnd::idleLayout, 0u);
    m_frame.ShowWindow(SW_RESTORE);
    kxgui::PumpUntilIdle();
    m_frame.m_nIdleFlags = 0;
    // A docked pane that is not fixed takes the DelayRecalcLayout branch, and that call marks the
    // frame with idleLayout.
    m_pane.RequestFrameRecalcLayout();
    EXPECT_NE(m_frame.m_nIdleFlags & CFrameWnd::idleLayout, 0u);
}

TEST_F(ExtControlBarMessagesTest, ADockedPaneKeepsTheSizeItWasGiven)
{
    // The pane is docked in a top row, so OnDockedPosChanged stores the new 333 by 77 window size
    // as its horizontal docked size.
    m_pane.SetWindowPos(nullptr, 0, 0, 333, 77, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(m_pane.m_sizeDockedH, CSize(333, 77));
    const CSize sizeVertical = m_pane.m_sizeDockedV;
    // With SWP_NOSIZE set, a move leaves both stored sizes as they were.
    m_pane.SetWindowPos(nullptr, 5, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(m_pane.m_sizeDockedH, CSize(333, 77));
    EXPECT_EQ(m_pane.m_sizeDockedV, sizeVertical);
}

TEST_F(ExtControlBarMessagesTest, TheMenuKeyOpensTheBarsMenuWhereverTheMouseRestsAndAClickInTheClientAreaDoesNot)
{
    m_pane.SetBarStyle(m_pane.GetBarStyle() | CBRS_GRIPPER);
    // The gripper gives the pane a caption, and RecalcNcFrame lays it out so that m_rectCaption is
    // not empty.
    m_pane.RecalcNcFrame();
    kxgui::PumpUntilIdle();
    ASSERT_FALSE(m_pane.m_rectCaption.IsRectEmpty());
    CRect rcWindow, rcClient;
    m_pane.GetWindowRect(&rcWindow);
    m_pane.GetClientRect(&rcClient);
    m_pane.ClientToScreen(&rcClient);
    // The caption rectangle is relative to the window's top-left corner, so adding that corner
    // gives a screen point.
    const CPoint ptCaption = rcWindow.TopLeft() + m_pane.m_rectCaption.CenterPoint();
    m_child.SetFocus();
    ASSERT_EQ(::GetFocus(), m_child.m_hWnd);

    // A key carries no point: where the mouse rests does not matter.
    struct
    {
        WORD vk;
        bool bShift;
    } keys[] = {{VK_APPS, false}, {VK_F10, true}};
    // The same keys are tried with the mouse over the caption and then over the client area, and
    // the result must be the same both times.
    for (const CPoint& ptMouse : {ptCaption, rcClient.CenterPoint()})
    {
        for (const auto& k : keys)
        {
            SCOPED_TRACE(testing::Message()
                         << "key " << k.vk << " with the mouse at " << ptMouse.x << "," << ptMouse.y);
            m_frame.m_arrPopupMenuEvents.clear();
            kxgui::MoveMouseTo(ptMouse);
            kxgui::PumpUntilIdle();
            kxgui::PressKey(k.vk, false, false, k.bShift);
            ASSERT_TRUE(
                kxgui::PumpUntil([&] { return !m_frame.m_arrPopupMenuEvents.empty() && IsPopupTrackingActive(); }))
                << "the bars menu";
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nEventType, 2);
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].hWndSource, m_pane.m_hWnd)
                << "the bar's menu, not the dock bar's";
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nSourceMessage, static_cast<UINT>(WM_RBUTTONUP));
            CloseActivePopupTree();
            ASSERT_TRUE(kxgui::PumpUntil([] { return !IsPopupTrackingActive(); })) << "the menu closing";
            // Each key press must start with the focus in the child, so that the child receives
            // the key.
            m_child.SetFocus();
        }
    }

    // a right-button click in the client area is the child's business
    m_frame.m_arrPopupMenuEvents.clear();
    m_child.m_nContextMenus = 0;
    CPoint ptInChild = rcClient.CenterPoint();
    m_child.ScreenToClient(&ptInChild);
    // A real right click sends a screen point inside the client area. OnContextMenu returns for it
    // without calling TrackBarsMenu or Default.
    kxgui::Click(m_child.m_hWnd, ptInChild, true);
    ASSERT_TRUE(kxgui::PumpUntil([&] { return m_child.m_nContextMenus > 0; })) << "the click's context menu request";
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(m_frame.m_arrPopupMenuEvents.empty());
    EXPECT_FALSE(IsPopupTrackingActive());
}

// A bar whose non-client parts have help ids of their own.
class CHelpIdPane : public CExtControlBar
{
public:
    // The help id is the same for every point, so each case depends only on m_nHelpId.
    int GetNcHelpId(CPoint) const override { return m_nHelpId; }
    int m_nHelpId = -1;
};

TEST_F(ExtControlBarMessagesTest, HelpHitTestAsksTheNonClientHelpIdAndEndsACapture)
{
    CHelpIdPane pane;
    ASSERT_TRUE(pane.Create("Help", &m_frame, kIdPane + 1, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    struct
    {
        int nHelpId;
        LRESULT lExpected;
    } cases[] = {{-3, 0}, {-2, -1}, {-1, static_cast<LRESULT>(kIdPane + 1)}, {0, 0x10000}, {42, 0x1002A}};
    for (const auto& c : cases)
    {
        pane.m_nHelpId = c.nHelpId;
        EXPECT_EQ(pane.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(3, 3)), c.lExpected) << c.nHelpId;
    }
    ::SetCapture(pane.m_hWnd);
    ASSERT_EQ(::GetCapture(), pane.m_hWnd);
    // OnHelpHitTest sends WM_CANCELMODE when the bar holds the capture. Default processing of that
    // message releases the capture.
    pane.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(3, 3));
    EXPECT_NE(::GetCapture(), pane.m_hWnd) << "help mode takes the mouse from the bar";
    pane.DestroyWindow();
}

// Counts how often it lays its caption buttons out.
class CButtonLayoutPane : public CExtControlBar
{
public:
    void LayoutNcButtons() override
    {
        ++m_nLayouts;
        CExtControlBar::LayoutNcButtons();
    }
    int m_nLayouts = 0;
};

// A hook procedure gets no context of its own, so the target window and the count are kept in
// globals.
HWND g_hWndNcPainted = nullptr;
int g_nNcPaints = 0;

// With WH_CALLWNDPROC, the hook sees every message sent to a window of this thread before that
// window's procedure runs. Only HC_ACTION calls are counted, and every call is passed on down the
// chain.
LRESULT CALLBACK CountNcPaints(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->message == WM_NCPAINT && pMsg->hwnd == g_hWndNcPainted)
        ++g_nNcPaints;
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST_F(ExtControlBarMessagesTest, ResizingAFloatingPaneLaysOutItsButtonsInTheFloatingCaption)
{
    CButtonLayoutPane pane;
    CFrameWnd* pFloat = FloatNewPane(pane, "Floating", kIdPane + 2);
    ASSERT_NE(pFloat, nullptr);
    CRect rc;
    pane.GetWindowRect(&rc);
    pane.m_nLayouts = 0;
    g_hWndNcPainted = pFloat->m_hWnd;
    g_nNcPaints = 0;
    // The hook is installed only around the resize, so only NC paints the resize itself sends are
    // counted.
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, CountNcPaints, nullptr, ::GetCurrentThreadId());
    // the pane's window alone, not its floating frame
    pane.SetWindowPos(nullptr, 0, 0, rc.Width() + 20, rc.Height() + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::UnhookWindowsHookEx(hHook);
    EXPECT_GT(pane.m_nLayouts, 0);
    EXPECT_GT(g_nNcPaints, 0) << "the floating frame's caption is repainted";
    pane.DestroyWindow();
}

// Notes which system changes it learns of, in the order of the notes of the
// pane below.
class CNotedTheme : public CExtPaintManagerXP
{
public:
    // The theme writes into the hosted pane's own vector, so pane notes and theme notes interleave
    // in the order they happened.
    explicit CNotedTheme(std::vector<std::string>& notes) : m_notes(notes) {}
    void OnSysColorChange() override
    {
        m_notes.push_back("theme colours");
        CExtPaintManagerXP::OnSysColorChange();
    }
    void OnDisplayChange(int nBitsPerPixel, int cx, int cy) override
    {
        m_notes.push_back("theme display " + std::to_string(nBitsPerPixel) + " " + std::to_string(cx) + "x" +
                          std::to_string(cy));
        CExtPaintManagerXP::OnDisplayChange(nBitsPerPixel, cx, cy);
    }
    void OnThemeChanged(WPARAM wParam, LPARAM lParam) override
    {
        m_notes.push_back("theme changed");
        CExtPaintManagerXP::OnThemeChanged(wParam, lParam);
    }

private:
    // This is a reference, so the vector has to outlive the installed theme.
    std::vector<std::string>& m_notes;
};

// A pane whose own message map takes the mouse, text and system messages
// first, and passes them on to the pane's handlers only when asked to.
class CMappedPane : public CExtControlBar
{
public:
    std::vector<std::string> m_notes;
    bool m_bPassOn = true;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point)
    {
        m_notes.push_back("pane move");
        if (m_bPassOn)
            CExtControlBar::OnMouseMove(nFlags, point);
    }
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam)
    {
        m_notes.push_back("pane text");
        // With the text kept, Default still stores the window text but skips the pane's handler,
        // and so skips the retitling of the floating frame.
        return m_bPassOn ? CExtControlBar::OnSetText(wParam, lParam) : Default();
    }
    afx_msg void OnSysColorChange()
    {
        m_notes.push_back("pane colours");
        if (m_bPassOn)
            CExtControlBar::OnSysColorChange();
    }
    afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam)
    {
        m_notes.push_back("pane display");
        return m_bPassOn ? CExtControlBar::OnDisplayChange(wParam, lParam) : 0;
    }
    afx_msg LRESULT OnThemeChanged(WPARAM wParam, LPARAM lParam)
    {
        m_notes.push_back("pane theme");
        return m_bPassOn ? CExtControlBar::OnThemeChanged(wParam, lParam) : 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMappedPane, CExtControlBar)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
END_MESSAGE_MAP()

TEST_F(ExtControlBarMessagesTest, ADerivedPanesMessageMapComesFirstForMovesTextsAndSystemChanges)
{
    // In a window of its own the pane tells the theme of system changes;
    // in a frame its outer dock bars do.
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 240), nullptr, 0));
    CMappedPane hosted;
    // Its parent is a plain popup window rather than a frame, so the pane counts as dialog-hosted
    // and reports system changes to the theme itself.
    ASSERT_TRUE(hosted.Create("Hosted", &host, kIdPane + 3, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    ASSERT_TRUE(hosted.IsDialogHosted());
    CMappedPane floating;
    CFrameWnd* pFloat = FloatNewPane(floating, "Floating", kIdPane + 4);
    ASSERT_NE(pFloat, nullptr);
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CNotedTheme(hosted.m_notes)));
    // reset is declared after hosted, so it uninstalls the theme before hosted's vector is
    // destroyed.
    struct PaintManagerReset
    {
        ~PaintManagerReset() { g_PaintManager.InstallPaintManager(nullptr); }
    } const reset;
    for (bool bPassOn : {true, false})
    {
        SCOPED_TRACE(bPassOn ? "passed on" : "kept by the derived pane");
        hosted.m_bPassOn = floating.m_bPassOn = bPassOn;
        hosted.m_notes.clear();
        // over a caption button a move is the pane's, and still the derived
        // pane's first
        hosted.m_bNcButtonHover = true;
        hosted.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        hosted.m_bNcButtonHover = false;
        hosted.SendMessage(WM_SYSCOLORCHANGE);
        // wParam carries the bits per pixel, and the low and high words of lParam carry the width
        // and height. The theme's note shows them decoded as 24 and 1280x1024.
        hosted.SendMessage(WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 1024));
        hosted.SendMessage(WM_THEMECHANGED);
        // Each theme note follows the pane note that passed the change on to the base pane.
        const std::vector<std::string> passedOn = {
            "pane move",  "pane colours", "theme colours", "pane display", "theme display 24 1280x1024",
            "pane theme", "theme changed"};
        // The theme hears of changes only through the base pane's handlers, so keeping the
        // messages leaves no theme notes.
        const std::vector<std::string> kept = {"pane move", "pane colours", "pane display", "pane theme"};
        EXPECT_EQ(hosted.m_notes, bPassOn ? passedOn : kept);

        const std::string sText = bPassOn ? "Passed" : "Kept";
        floating.m_notes.clear();
        floating.SetWindowText(sText.c_str());
        EXPECT_EQ(floating.m_notes, std::vector<std::string>{"pane text"});
        CString sWindowText, sFrameText;
        floating.GetWindowText(sWindowText);
        pFloat->GetWindowText(sFrameText);
        EXPECT_EQ(std::string(sWindowText), sText);
        // a text the derived pane keeps to itself reaches no floating frame
        EXPECT_EQ(std::string(sFrameText), "Passed");
    }
    floating.DestroyWindow();
    // The panes are destroyed before their host window.
    hosted.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(ExtControlBarMessagesTest, ARenamedPagesTabTakesTheWidthOfItsNewText)
{
    CExtControlBar page;
    ASSERT_TRUE(DockNewPane(page, "Page", kIdPane + 7, CBRS_GRIPPER));
    ASSERT_TRUE(page.TabInto(&m_pane, -1, nullptr, true));
    m_frame.RecalcLayout();
    kxgui::PumpUntilIdle();
    CExtDynTabControlBar* pContainer = page.GetTabbedContainer();
    ASSERT_NE(pContainer, nullptr);
    CExtTabWnd& tabs = pContainer->m_wndTabs;
    ASSERT_TRUE(tabs.IsWindowVisible());
    auto tabWidth = [&]()
    {
        // Each tab item's data is the page's pointer, which is how the page's tab is found.
        const int nIndex = tabs.FindItemByData(reinterpret_cast<LONG_PTR>(&page), -1, true, true);
        const RECT& rc = tabs.GetItem(nIndex)->m_rc;
        return rc.right - rc.left;
    };
    const LONG nShort = tabWidth();
    page.SetWindowText("A page whose title is a good deal longer");
    // Renaming a visible page updates the container's tabs and delays its frame's layout. The pump
    // runs that layout before the width is measured again.
    kxgui::PumpUntilIdle();
    // The new title is far longer than "Page", so a tab that follows its text grows by well over
    // 50 pixels.
    EXPECT_GT(tabWidth(), nShort + 50);
    ASSERT_TRUE(page.FloatAt(300, 200, CBRS_ALIGN_TOP));
    page.DestroyWindow();
}

// Counts the size changes that reach the window's default processing.
class CDefaultSizeCountingPane : public CExtControlBar
{
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
            ++m_nDefaultSizes;
        return CExtControlBar::DefWindowProc(message, wParam, lParam);
    }
    int m_nDefaultSizes = 0;
};

TEST_F(ExtControlBarMessagesTest, ASizeChangeFitsTheChildWithoutDefaultProcessing)
{
    CDefaultSizeCountingPane pane;
    ASSERT_TRUE(DockNewPane(pane, "Sized", kIdPane + 6));
    CWnd child;
    ASSERT_TRUE(
        child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &pane, 1));
    // Creating the pane and docking it send size changes of their own, and the reset discards
    // them.
    pane.m_nDefaultSizes = 0;
    pane.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 70));
    EXPECT_EQ(pane.m_nDefaultSizes, 0);
    CRect rcChild;
    child.GetWindowRect(&rcChild);
    pane.ScreenToClient(&rcChild);
    // The child is fitted to the whole 120 by 70 client area given in lParam, with no WM_SIZE
    // reaching default processing.
    EXPECT_EQ(rcChild, CRect(0, 0, 120, 70));
    child.DestroyWindow();
    pane.DestroyWindow();
}

TEST_F(ExtControlBarMessagesTest, APagesTitleReachesItsTabbedContainerWhateverADerivedPaneDoesWithTheText)
{
    CMappedPane page;
    // The derived pane keeps WM_SETTEXT from the base pane's handler throughout this test.
    page.m_bPassOn = false;
    ASSERT_TRUE(DockNewPane(page, "Page", kIdPane + 5, CBRS_GRIPPER));
    ASSERT_TRUE(page.TabInto(&m_pane, -1, nullptr, true));
    kxgui::PumpUntilIdle();
    CExtDynTabControlBar* pContainer = page.GetTabbedContainer();
    ASSERT_NE(pContainer, nullptr);
    // OnPaneTextChanged retitles the container only for its selected page, so that page must be
    // this one.
    ASSERT_EQ(pContainer->GetSelectedPage(), &page);
    page.SetWindowText("Renamed");
    EXPECT_EQ(page.m_notes, std::vector<std::string>{"pane text"});
    CString sContainerText;
    pContainer->GetWindowText(sContainerText);
    // The title reaches the container even though the base WM_SETTEXT handler never ran.
    EXPECT_EQ(std::string(sContainerText), "Renamed") << "the container shows its selected page's title";
    ASSERT_TRUE(page.FloatAt(300, 200, CBRS_ALIGN_TOP));
    page.DestroyWindow();
}

} // namespace
