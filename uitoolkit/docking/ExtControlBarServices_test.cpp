// Message pre-translation of control bars (the frames' accelerators, fly-by
// status texts, dialog keys) and the OLE container marks, under Wine.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "tests/support/toolkit/ExtMessageCounter.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace control_bar_services_test
{

// Checks how CExtControlBar::PreTranslateMessage and related statics treat messages aimed at a
// bar's children. It covers the frame's accelerator, dialog keys, status texts dropped on a press,
// OLE container marks, band layout, help mode and context menu routing. SetUp makes a
// CRecordingFrame, gives it a one-entry accelerator table and activates it. Each test then docks a
// CEditBar with DockAtTop or puts one in a plain window from CreateHost. It feeds a message
// through SendKey or PreTranslateMessage and reads what the frame recorded in m_commands or
// m_messageStrings. TearDown frees the table before destroying the frame.
const UINT kIdBar = AFX_IDW_CONTROLBAR_FIRST + 60;
// The command the fixture's F7 accelerator sends; it is the only WM_COMMAND the frame records, so
// other commands never change the counts.
const UINT kIdAccelCommand = 0x8150;
// Child ID of a bar's first edit field; the second field takes kIdFirstEdit + 1.
const UINT kIdFirstEdit = 0x200;

// A frame that keeps the commands and status texts it is sent.
class CRecordingFrame : public CTestDockFrame
{
public:
    // One entry per WM_COMMAND carrying kIdAccelCommand, in order of arrival; tests clear it
    // before each key.
    std::vector<UINT> m_commands;
    // The wParam of each WM_SETMESSAGESTRING, which is the ID of the text the frame is asked to
    // show; tests read back() for the latest one.
    std::vector<WPARAM> m_messageStrings;

protected:
    // Records first and still passes every message to the base frame, so recording never changes
    // what the frame does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == kIdAccelCommand)
            m_commands.push_back(LOWORD(wParam));
        if (message == WM_SETMESSAGESTRING)
            m_messageStrings.push_back(wParam);
        return CTestDockFrame::WindowProc(message, wParam, lParam);
    }
};

// A pane with two edit fields.
class CEditBar : public CExtControlBar
{
public:
    HWND m_hFirst = nullptr;
    HWND m_hSecond = nullptr;

    // Returns false if the bar or either edit field cannot be created; the bar always gets the ID
    // kIdBar.
    bool CreateIn(CWnd* pParent, DWORD dwStyle)
    {
        if (!Create("edits", pParent, kIdBar, dwStyle))
            return false;
        m_hFirst = NewEdit(0);
        m_hSecond = NewEdit(1);
        return m_hFirst != nullptr && m_hSecond != nullptr;
    }

private:
    // Places fields side by side in the bar's client area: index 0 spans x 4..84 and index 1 spans
    // x 94..174, both at y 4..26. WS_TABSTOP lets Tab move between them.
    HWND NewEdit(int nIndex)
    {
        return ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 4 + 90 * nIndex, 4, 80,
                                 22, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIdFirstEdit + nIndex)),
                                 ::GetModuleHandleA(nullptr), nullptr);
    }
};

class ExtControlBarServicesTest : public ::testing::Test
{
protected:
    // ASSERT_* aborts only SetUp, so a failed frame stops the test before any case runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(40, 40, 700, 560)));
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        // A virtual-key entry with no modifier flags: a plain F7 maps to kIdAccelCommand.
        ACCEL accel = {FVIRTKEY, VK_F7, static_cast<WORD>(kIdAccelCommand)};
        m_frame.m_hAccelTable = ::CreateAcceleratorTable(&accel, 1);
        ASSERT_NE(m_frame.m_hAccelTable, nullptr);
        kxgui::Activate(m_frame.m_hWnd);
    }
    // Frees the accelerator table and clears the handle before the frame goes, then sets
    // g_bUseSharedTipWnd back to true for the next test.
    void TearDown() override
    {
        ::DestroyAcceleratorTable(m_frame.m_hAccelTable);
        m_frame.m_hAccelTable = nullptr;
        CExtControlBar::g_bUseSharedTipWnd = true;
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // CBRS_FLYBY makes the bar send status texts. The bar is docked into circle dock bar 1 of the
    // top dock bar with a docked size of 300x120. The frame is then laid out and the bar gets
    // WM_NCPAINT.
    void DockAtTop(CEditBar& bar)
    {
        ASSERT_TRUE(bar.CreateIn(&m_frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_FLYBY));
        bar.EnableDocking(CBRS_ALIGN_ANY);
        bar.m_sizeDockedH = CSize(300, 120);
        static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))
            ->GetCircleDockBar(1)
            ->DockControlBar(&bar, nullptr);
        Layout();
        bar.SendMessage(WM_NCPAINT);
    }
    // A window that is neither a frame nor a control bar, as a dialog is.
    bool CreateHost(CWnd& host)
    {
        // The host is 300x150 in the frame's client area, with control ID 0x300. Bands laid out in
        // it are measured against those 150 pixels, so a 30-pixel bottom band starts at y 120.
        return host.CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_WINDOW)), "host",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(200, 250, 500, 400), &m_frame,
                             0x300) != FALSE;
    }
    // Pumps until the frame was sent the status text.
    bool WaitForMessageString(WPARAM nId)
    {
        // Returns PumpUntil's result, so a caller can assert that the text arrived.
        return kxgui::PumpUntil(
            [this, nId]
            {
                const auto& texts = m_frame.m_messageStrings;
                return std::find(texts.begin(), texts.end(), nId) != texts.end();
            });
    }
    // Builds a WM_KEYDOWN with a repeat count of 1 and hands it to the bar's PreTranslateMessage
    // without going through the message queue. The result tells whether the bar claimed the key.
    static BOOL SendKey(CExtControlBar& bar, HWND hWnd, WPARAM vk)
    {
        MSG msg = {hWnd, WM_KEYDOWN, vk, 1, 0, {0, 0}};
        return bar.PreTranslateMessage(&msg);
    }

    // A member rather than a heap object: SetUp creates its window and TearDown destroys it.
    CRecordingFrame m_frame;
};

// For docked and floating bars, F7 in an edit field must reach the main frame once; in a
// dialog-like host it must not. A key missing from the table must still reach the field.
TEST_F(ExtControlBarServicesTest, TheFramesAcceleratorReachesItFromInsideABar)
{
    enum class Place
    {
        Docked,
        Floating,
        InADialog
    };
    struct Case
    {
        Place place;
        bool bTranslated;
    } cases[] = {{Place::Docked, true}, {Place::Floating, true}, {Place::InADialog, false}};
    for (const Case& c : cases)
    {
        CEditBar bar;
        CWnd host;
        if (c.place == Place::InADialog)
        {
            ASSERT_TRUE(CreateHost(host));
            ASSERT_TRUE(bar.CreateIn(&host, WS_CHILD | WS_VISIBLE));
            ASSERT_TRUE(bar.IsDialogHosted());
        }
        else
        {
            DockAtTop(bar);
            if (c.place == Place::Floating)
            {
                // After floating, the bar's parent frame is no longer m_frame, so the accelerator
                // has to be found past the floating frame.
                ASSERT_TRUE(bar.FloatAt(300, 300, CBRS_ALIGN_TOP));
                Layout();
                ASSERT_NE(bar.GetParentFrame(), &m_frame);
            }
        }
        ::SetFocus(bar.m_hFirst);
        m_frame.m_commands.clear();
        // The return value is ignored; the recorded command count is what the case checks.
        SendKey(bar, bar.m_hFirst, VK_F7);
        EXPECT_EQ(m_frame.m_commands.size(), c.bTranslated ? 1u : 0u) << static_cast<int>(c.place);
        // a key the table does not name reaches the edit field
        m_frame.m_commands.clear();
        // 'A' has no accelerator entry; with Shift up the field should end with the lowercase text
        // "a".
        SendKey(bar, bar.m_hFirst, 'A');
        kxgui::PumpUntilIdle();
        EXPECT_TRUE(m_frame.m_commands.empty());
        char szText[8] = "";
        ::GetWindowTextA(bar.m_hFirst, szText, sizeof(szText));
        EXPECT_STREQ(szText, "a") << static_cast<int>(c.place);
        // Destroys the bar before its host and lays the frame out again, so the next case starts
        // with no stale bar in the layout.
        bar.DestroyWindow();
        if (host.m_hWnd != nullptr)
            host.DestroyWindow();
        Layout();
    }
}

TEST_F(ExtControlBarServicesTest, DialogKeysMoveTheFocusInEveryBarUnlessTheFocusClaimsThem)
{
    CEditBar docked, hosted;
    CWnd host;
    DockAtTop(docked);
    ASSERT_TRUE(CreateHost(host));
    ASSERT_TRUE(hosted.CreateIn(&host, WS_CHILD | WS_VISIBLE));
    // An edit field claims the arrows, not Tab.
    struct Case
    {
        CEditBar* pBar;
        WPARAM vk;
        bool bMoves;
    } cases[] = {{&hosted, VK_TAB, true}, {&docked, VK_TAB, true}, {&docked, VK_DOWN, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pBar == &docked ? "docked" : "hosted");
        ::SetFocus(c.pBar->m_hFirst);
        // Every case expects the bar to report the key handled, including the arrow whose focus
        // does not move.
        EXPECT_TRUE(SendKey(*c.pBar, c.pBar->m_hFirst, c.vk));
        EXPECT_EQ(::GetFocus(), c.bMoves ? c.pBar->m_hSecond : c.pBar->m_hFirst) << c.vk;
    }
}

// A pane whose whole client area is one tool with the given flags while
// the test asks; the mouse resting on it otherwise would keep its status
// timers going.
class COneToolBar : public CEditBar
{
public:
    // The tool ID, which the first case also expects as the status string ID sent to the frame.
    static constexpr INT_PTR kIdTool = 0x8160;
    UINT m_uToolFlags = 0;
    bool m_bHit = false;

    // Reports no tool (-1) unless m_bHit is set; otherwise reports kIdTool with m_uToolFlags
    // copied into pTI.
    INT_PTR OnToolHitTest(CPoint, TOOLINFOA* pTI) const override
    {
        if (!m_bHit)
            return -1;
        pTI->uFlags = m_uToolFlags;
        return kIdTool;
    }
};

TEST_F(ExtControlBarServicesTest, APressOnAToolThatIsNoButtonTakesItsStatusTextAway)
{
    COneToolBar bar;
    DockAtTop(bar);
    // The press goes to an edit field of the bar: pressed on the bar itself
    // it would start dragging it.
    const CPoint pt(4, 4);
    struct Case
    {
        UINT uToolFlags;
        WPARAM nExpected;
    } cases[] = {{0, static_cast<WPARAM>(COneToolBar::kIdTool)}, {TTF_NOTBUTTON, AFX_IDS_IDLEMESSAGE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uToolFlags);
        bar.m_uToolFlags = c.uToolFlags;
        // The tool's text is up, as after resting on it.
        bar.m_nStateFlags |= CControlBar::statusSet;
        m_frame.m_messageStrings.clear();
        MSG msg = {bar.m_hFirst, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y), 0, {0, 0}};
        // m_bHit is true only around the one PreTranslateMessage call, so later mouse traffic over
        // the bar finds no tool.
        bar.m_bHit = true;
        bar.PreTranslateMessage(&msg);
        bar.m_bHit = false;
        ::ReleaseCapture();
        ASSERT_FALSE(m_frame.m_messageStrings.empty());
        EXPECT_EQ(m_frame.m_messageStrings.back(), c.nExpected);
    }
}

// A pane with a tool that is no button over its second edit field and a
// button tool everywhere else (the first field fills the pane).
class CTwoToolBar : public CEditBar
{
public:
    // These IDs are returned as tool IDs and then show up as the status string IDs the frame is
    // sent.
    static constexpr INT_PTR kIdButtonTool = 5;
    static constexpr INT_PTR kIdPlainTool = 7;

    // Inside the second field's rectangle the hit test gives the plain tool (7, TTF_NOTBUTTON);
    // anywhere else it gives the button tool (5, flags 0).
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override
    {
        if (EditRect(m_hSecond).PtInRect(point))
        {
            pTI->uFlags = TTF_NOTBUTTON;
            return kIdPlainTool;
        }
        pTI->uFlags = 0;
        return kIdButtonTool;
    }
    // Converts the field's screen rectangle to this bar's client coordinates; the second field
    // comes out as (94, 4)-(174, 26).
    CRect EditRect(HWND hEdit) const
    {
        CRect rc;
        ::GetWindowRect(hEdit, &rc);
        ScreenToClient(&rc);
        return rc;
    }
};

TEST_F(ExtControlBarServicesTest, APressOnAToolThatIsNoButtonEndsTheTextOfTheButtonHeldDown)
{
    CTwoToolBar bar;
    DockAtTop(bar);
    // Runs each pumped message through WalkPreTranslateTree, so the bar sees the real mouse input
    // as a message loop would pass it on.
    const auto walk = [](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; };
    // A real press at (10, 8) in the first field lies outside the second field, so the hit test
    // reports the button tool.
    kxgui::InputScript().MoveTo(bar.m_hFirst, CPoint(10, 8)).ButtonDown().Send();
    // Waits up to 5000 for text 5 while pumping through walk.
    ASSERT_TRUE(kxgui::PumpUntil(
        [&]
        {
            const auto& texts = m_frame.m_messageStrings;
            return std::find(texts.begin(), texts.end(), static_cast<WPARAM>(CTwoToolBar::kIdButtonTool)) !=
                   texts.end();
        },
        5000, [&] { kxgui::PumpUntilIdle(walk); }))
        << "the button tool's status text on the press";
    // A negative GetKeyState value means the high bit is set, so the left button is still down.
    ASSERT_LT(::GetKeyState(VK_LBUTTON), 0) << "the button is still held";

    // A press that reaches the tool that is no button while the first is
    // held, as a second pointer's would.
    m_frame.m_messageStrings.clear();
    // A synthetic press addressed to the second field, where the hit test reports the plain tool.
    MSG msg = {bar.m_hSecond, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 8), 0, {0, 0}};
    bar.PreTranslateMessage(&msg);
    ASSERT_FALSE(m_frame.m_messageStrings.empty()) << "the status text went";
    EXPECT_EQ(m_frame.m_messageStrings.back(), static_cast<WPARAM>(AFX_IDS_IDLEMESSAGE));
    // The bar must also drop its statusSet mark, not just send the idle text.
    EXPECT_EQ(bar.m_nStateFlags & CControlBar::statusSet, 0u);

    // Releases the real button and pumps it through walk, so no press remains held after the test.
    kxgui::InputScript().ButtonUp().Send();
    kxgui::PumpUntilIdle(walk);
    ::ReleaseCapture();
}

// Marks the main frame, the bar and the floating frame. UpdateOleControlContainerFlags must then
// clear the mark on all three and return FALSE, and it returns FALSE for a null frame as well.
TEST_F(ExtControlBarServicesTest, OleContainerMarksAreClearedAcrossFloatingFrames)
{
    CEditBar bar;
    DockAtTop(bar);
    ASSERT_TRUE(bar.FloatAt(300, 300, CBRS_ALIGN_TOP));
    Layout();
    CFrameWnd* pFloatingFrame = bar.GetParentFrame();
    ASSERT_NE(pFloatingFrame, &m_frame);
    CWnd* pWindows[] = {&m_frame, &bar, pFloatingFrame};
    for (CWnd* pWnd : pWindows)
        pWnd->m_nFlags |= WF_OLECTLCONTAINER;
    EXPECT_FALSE(CExtControlBar::UpdateOleControlContainerFlags(&m_frame));
    for (CWnd* pWnd : pWindows)
        EXPECT_EQ(pWnd->m_nFlags & WF_OLECTLCONTAINER, 0u);
    EXPECT_FALSE(CExtControlBar::UpdateOleControlContainerFlags(nullptr));
}

// A pane of a fixed size, as a tool bar is.
class CFixedSizeBar : public CExtControlBar
{
public:
    // Always 300x30 whatever the arguments, so every band test expects that size.
    CSize CalcDynamicLayout(int, DWORD) override { return CSize(300, 30); }
};

// Places a bar of the given side in the host, lays the host out and checks
// the band the bar takes: its total size in a query, then its rectangle.
template <class LayOut>
void ExpectTheBand(CWnd& host, DWORD dwSide, bool bDialogHosted, const CRect& rcExpected, LayOut layOut)
{
    // The bar lives on the stack only for this check and is destroyed before returning.
    CFixedSizeBar bar;
    ASSERT_TRUE(bar.Create("fixed", &host, kIdBar, WS_CHILD | WS_VISIBLE | dwSide));
    ASSERT_EQ(bar.IsDialogHosted(), bDialogHosted);
    CRect rcQuery;
    // reposQuery only computes the rectangle the bars need, into rcQuery; the bar is positioned
    // later by layOut.
    CExtControlBar::RepositionBars(&host, 0, 0xFFFF, 0, reposQuery, &rcQuery, nullptr, FALSE);
    EXPECT_EQ(rcQuery, CRect(0, 0, 300, 30)) << "the total size the bar takes";
    layOut();
    CRect rcBar;
    bar.GetWindowRect(&rcBar);
    // Window rectangle converted to the host's client coordinates, so it compares directly with
    // rcExpected.
    host.ScreenToClient(&rcBar);
    EXPECT_EQ(rcBar, rcExpected);
    bar.DestroyWindow();
}

// In the 300x150 host, a top bar takes (0, 0)-(300, 30) and a bottom bar takes (0, 150 - 30)-(300,
// 150).
TEST_F(ExtControlBarServicesTest, ABarInADialogTakesTheBandOfItsSideInTheLayout)
{
    struct Case
    {
        DWORD dwSide;
        CRect rcExpected;
    } const cases[] = {{CBRS_TOP, CRect(0, 0, 300, 30)}, {CBRS_BOTTOM, CRect(0, 120, 300, 150)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dwSide == CBRS_TOP ? "top" : "bottom");
        CWnd host;
        ASSERT_TRUE(CreateHost(host));
        ExpectTheBand(host, c.dwSide, true, c.rcExpected,
                      [&host]
                      { CExtControlBar::RepositionBars(&host, 0, 0xFFFF, 0, reposDefault, nullptr, nullptr, FALSE); });
        host.DestroyWindow();
    }
}

// A frame inside another, as the panes' frame inside a project window is.
class CInnerFrame : public CFrameWnd
{
protected:
    // Empty so that a stack object is not deleted when its window is destroyed; CFrameWnd's own
    // PostNcDestroy deletes the object.
    void PostNcDestroy() override {}
};

// With F7 focused in a bar of an inner frame, only help mode of the top-level frame stops the
// accelerator; help mode of the inner frame does not.
TEST_F(ExtControlBarServicesTest, OnlyTheTopLevelFramesHelpModeKeepsTheKeysFromTheFrames)
{
    CInnerFrame inner;
    ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(10, 10, 400, 300), &m_frame));
    CEditBar bar;
    ASSERT_TRUE(bar.CreateIn(&inner, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_FALSE(bar.IsDialogHosted());
    struct Case
    {
        const char* pszInHelpMode;
        CFrameWnd* pFrameInHelpMode;
        size_t nCommands;
    } const cases[] = {{"none", nullptr, 1}, {"the inner frame", &inner, 1}, {"the top-level frame", &m_frame, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszInHelpMode);
        // At most one frame is in help mode per case.
        inner.m_bHelpMode = c.pFrameInHelpMode == &inner;
        m_frame.m_bHelpMode = c.pFrameInHelpMode == &m_frame;
        ::SetFocus(bar.m_hFirst);
        m_frame.m_commands.clear();
        SendKey(bar, bar.m_hFirst, VK_F7);
        EXPECT_EQ(m_frame.m_commands.size(), c.nCommands);
    }
    // Clears help mode on both frames before the windows go, so TearDown destroys a frame outside
    // help mode.
    inner.m_bHelpMode = m_frame.m_bHelpMode = FALSE;
    bar.DestroyWindow();
    inner.DestroyWindow();
}

// Counts the context menu requests sent to one window of this thread.
class ContextMenuCounter
{
public:
    // State is static because the hook procedure has no context, so only one counter can be live
    // at a time; constructing one resets the count.
    explicit ContextMenuCounter(HWND hWnd)
    {
        s_hWatched = hWnd;
        s_nCount = 0;
        m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~ContextMenuCounter() { ::UnhookWindowsHookEx(m_hHook); }
    int Count() const { return s_nCount; }

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // WH_CALLWNDPROC sees sent messages before the window procedure does, so a request counts
        // even if the window ignores it.
        if (nCode == HC_ACTION && pMsg->hwnd == s_hWatched && pMsg->message == WM_CONTEXTMENU)
            ++s_nCount;
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static inline HWND s_hWatched = nullptr;
    static inline int s_nCount = 0;
    HHOOK m_hHook;
};

// A dialog-hosted bar forwards a context menu request to its host. A docked bar opens the bars
// menu itself and sends nothing to its dock bar.
TEST_F(ExtControlBarServicesTest, AContextMenuRequestABarHasNoMenuForGoesToItsParent)
{
    // (-1, -1) is the WM_CONTEXTMENU position for a request made from the keyboard.
    const LPARAM kFromKeyboard = MAKELPARAM(-1, -1);
    CExtMessageCounter<WM_CONTEXTMENU> host;
    ASSERT_TRUE(CreateHost(host));
    CEditBar hosted;
    ASSERT_TRUE(hosted.CreateIn(&host, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(hosted.IsDialogHosted());
    hosted.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hosted.m_hWnd), kFromKeyboard);
    EXPECT_EQ(host.m_nCount, 1) << "the dialog-hosted bar's request reaches the dialog";

    // a docked bar opens the bars menu and keeps the request to itself
    CEditBar docked;
    DockAtTop(docked);
    m_frame.m_arrPopupMenuEvents.clear();
    {
        // Watches only while the docked bar handles the request; the destructor removes the hook.
        ContextMenuCounter toDockBar(docked.m_pDockBar->m_hWnd);
        docked.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(docked.m_hWnd), kFromKeyboard);
        EXPECT_EQ(toDockBar.Count(), 0);
    }
    ASSERT_FALSE(m_frame.m_arrPopupMenuEvents.empty());
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].hWndSource, docked.m_hWnd);
    // Closes the menu the docked bar opened and pumps, so no popup outlives the test.
    CloseActivePopupTree();
    kxgui::PumpUntilIdle();
}

// A bar placed directly in a frame that has no dock bars takes the band of
// its side when the frame lays out its children.
TEST_F(ExtControlBarServicesTest, ABarInAFrameWithoutDockingTakesTheBandOfItsSide)
{
    // The expected rectangles come from the client size, which is smaller than the 400x300 window
    // rectangle if the frame has borders.
    CInnerFrame inner;
    ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 310), &m_frame));
    CRect rcClient;
    inner.GetClientRect(&rcClient);
    const int cx = rcClient.Width(), cy = rcClient.Height();
    // The client area must be bigger than the 300x30 bar, or the right and bottom expectations
    // would overlap the top-left corner.
    ASSERT_GT(cx, 300);
    ASSERT_GT(cy, 30);
    // Left gives the same 300x30 rectangle as top because the bar's size is fixed. Right is pushed
    // to x cx - 300, and bottom to y cy - 30.
    struct Case
    {
        const char* pszSide;
        DWORD dwSide;
        CRect rcExpected;
    } const cases[] = {{"top", CBRS_TOP, CRect(0, 0, 300, 30)},
                       {"bottom", CBRS_BOTTOM, CRect(0, cy - 30, 300, cy)},
                       {"left", CBRS_LEFT, CRect(0, 0, 300, 30)},
                       {"right", CBRS_RIGHT, CRect(cx - 300, 0, cx, 30)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszSide);
        // The layout is the inner frame's own RecalcLayout, with no dock bars involved.
        ExpectTheBand(inner, c.dwSide, false, c.rcExpected, [&inner] { inner.RecalcLayout(); });
    }
    // CInnerFrame does not delete itself, so the stack object outlives its window.
    inner.DestroyWindow();
}

} // namespace
