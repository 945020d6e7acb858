/*
 * Exercises the thread loop and message plumbing against real windows: resource prompts, message
 * boxes titled with the application name, the current-message record across nested sends, and the
 * fate of exceptions thrown in handlers. Further tests cover Run's idle, dispatch and quit order,
 * the mouse-move idle test, pre-translation up to the main window, and tooltip hit-testing with
 * freeing of tip texts. The last group checks which timer ticks restart idle updates. Each test
 * makes its own CWinApp where the code reads the application object, and sets m_pMainWnd only for
 * the span that needs it, clearing it before destroying windows. kxgui::DialogAnswerer answers
 * message boxes with a fixed button and records each as title, bar, text.
 */
#include "framework/win/AfxWin.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/StatusBar.h"
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(FrameworkStrings, IdleAndSystemCommandPromptsAreInTheResources)
{
    CString idle;
    // ASSERT stops the test here, so no comparison runs on a string that failed to load.
    ASSERT_TRUE(idle.LoadString(AFX_IDS_IDLEMESSAGE));
    EXPECT_STREQ(idle, "Ready");
    const UINT prompts[] = {AFX_IDS_SCSIZE,     AFX_IDS_SCMOVE,       AFX_IDS_SCMINIMIZE,
                            AFX_IDS_SCMAXIMIZE, AFX_IDS_SCNEXTWINDOW, AFX_IDS_SCPREVWINDOW,
                            AFX_IDS_SCCLOSE,    AFX_IDS_SCRESTORE,    AFX_IDS_SCTASKLIST};
    for (UINT id : prompts)
    {
        CString text;
        ASSERT_TRUE(text.LoadString(id)) << id;
        // a status prompt, then the tooltip after the newline
        int nl = text.Find('\n');
        // Find gives -1 without a newline and 0 for an empty prompt, and both fail here; the
        // length check then demands at least one tooltip character after the newline.
        EXPECT_GT(nl, 0) << id;
        EXPECT_GT(text.GetLength(), nl + 1) << id;
    }
    // Passes with either the framework's context-help cursor or the system's fallback.
    EXPECT_NE(AfxGetContextHelpCursor(), nullptr);
}

TEST(FrameworkStrings, MessageBoxByIdShowsTheStringUnderTheAppTitle)
{
    // The name given here becomes the title of every AfxMessageBox; a string id is loaded first,
    // so both recorded boxes read title, bar, text.
    CWinApp app("Kestrelux");
    // Answers every box with IDOK, so both calls return IDOK even though the second also offers
    // Cancel.
    kxgui::DialogAnswerer answerer(IDOK);
    EXPECT_EQ(AfxMessageBox(AFX_IDS_IDLEMESSAGE), IDOK);
    EXPECT_EQ(AfxMessageBox("Plain text", MB_OKCANCEL), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0], "Kestrelux|Ready");
    EXPECT_EQ(answerer.Seen()[1], "Kestrelux|Plain text");
}

// ---- the current message --------------------------------------------------

const UINT WM_OUTER = WM_APP + 10;
const UINT WM_INNER = WM_APP + 11;

class CNestingWnd : public CWnd
{
public:
    std::vector<UINT> seen;

protected:
    afx_msg LRESULT OnOuter(WPARAM wParam, LPARAM)
    {
        // Reached through SendMessage, so the current message is the sent one, WM_OUTER.
        seen.push_back(GetCurrentMessage()->message);
        // The nested send replaces the current message with WM_INNER while OnInner runs.
        SendMessage(WM_INNER, 5, 6);
        // back from the nested message: ours again, parameters too
        const MSG* pMsg = GetCurrentMessage();
        seen.push_back(pMsg->message);
        // wParam 77 from the test's send shows the whole outer record came back, not just its
        // message number.
        EXPECT_EQ(pMsg->wParam, wParam);
        EXPECT_EQ(pMsg->hwnd, m_hWnd);
        return 0;
    }
    afx_msg LRESULT OnInner(WPARAM, LPARAM lParam)
    {
        // Read straight from the thread state; lParam 6 shows the nested record carries the inner
        // send's parameters.
        seen.push_back(AfxGetThreadState()->m_lastSentMsg.message);
        EXPECT_EQ(AfxGetThreadState()->m_lastSentMsg.lParam, 6);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNestingWnd, CWnd)
ON_MESSAGE(WM_OUTER, OnOuter)
ON_MESSAGE(WM_INNER, OnInner)
END_MESSAGE_MAP()

TEST(CurrentMessage, IsSetForEachDispatchAndRestoredAfterNestedOnes)
{
    CNestingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "nest", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // Saved so the test can check that the outer send also restores what the record held before
    // it.
    MSG before = AfxGetThreadState()->m_lastSentMsg;
    wnd.SendMessage(WM_OUTER, 77, 0);
    // Outer, inner, then outer again: the nested send's record is replaced by the outer one on
    // return.
    EXPECT_EQ(wnd.seen, (std::vector<UINT>{WM_OUTER, WM_INNER, WM_OUTER}));
    EXPECT_EQ(AfxGetThreadState()->m_lastSentMsg.message, before.message);
    wnd.DestroyWindow();
}

// ---- exceptions in handlers -----------------------------------------------

class CFailingWnd : public CWnd
{
protected:
    // The user exception escapes OnCreate; the test expects creation to fail without any message
    // box.
    afx_msg int OnCreate(LPCREATESTRUCT) { AfxThrowUserException(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFailingWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(HandlerExceptions, AThrowInCreateFailsTheCreationQuietly)
{
    CFailingWnd wnd;
    kxgui::DialogAnswerer answerer(IDOK);
    // CreateEx reports FALSE and the object is left with no handle.
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "fail", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_TRUE(answerer.Seen().empty()); // the user was told already
}

const UINT WM_FAIL = WM_APP + 30;

class CFailingHandler : public CWnd
{
protected:
    // A resource exception, unlike the user exception above, is expected to reach the user as one
    // message box.
    afx_msg LRESULT OnFail(WPARAM, LPARAM) { AfxThrowResourceException(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFailingHandler, CWnd)
ON_MESSAGE(WM_FAIL, OnFail)
END_MESSAGE_MAP()

TEST(HandlerExceptions, OtherFailuresAreReportedToTheUserAndTheMessageEnds)
{
    CWinApp app("Kestrelux");
    CFailingHandler wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "fail", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    kxgui::DialogAnswerer answerer(IDOK);
    // The send yields 0 once the exception ends the message, and the window stays alive, as the
    // IsWindow check shows.
    EXPECT_EQ(wnd.SendMessage(WM_FAIL), 0);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    // rfind at position 0 checks that the box's title is the application name; the next line
    // requires some text after the separator.
    EXPECT_EQ(answerer.Seen()[0].rfind("Kestrelux|", 0), 0u);
    EXPECT_GT(answerer.Seen()[0].size(), std::string("Kestrelux|").size());
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));
    wnd.DestroyWindow();
}

// ---- the thread's loop ----------------------------------------------------

const UINT WM_THREAD_JOB = WM_APP + 20;

class CLoopApp : public CWinApp
{
public:
    std::vector<std::string> log;
    int idleCalls = 0;
    bool posted = false;
    // Counts every idle call, including the count-1 call that ends idling.
    BOOL OnIdle(LONG lCount) override
    {
        ++idleCalls;
        // Only the first count-0 call posts the job: a windowless thread message that
        // PreTranslateMessage sends to the ON_THREAD_MESSAGE entry, with wParam 3 as the later
        // quit code.
        if (lCount == 0)
        {
            log.push_back("idle");
            // the queue ran dry: give the loop its next job
            if (!posted)
                ::PostThreadMessageA(::GetCurrentThreadId(), WM_THREAD_JOB, 3, 0);
            posted = true;
        }
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override
    {
        log.push_back("exit");
        // The base ExitInstance returns WM_QUIT's wParam, 3 here.
        return CWinApp::ExitInstance();
    }

protected:
    afx_msg void OnThreadJob(WPARAM wParam, LPARAM)
    {
        // Quits with the job's wParam, so Run ends with 3.
        log.push_back("job");
        ::PostQuitMessage(static_cast<int>(wParam));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLoopApp, CWinApp)
ON_THREAD_MESSAGE(WM_THREAD_JOB, OnThreadJob)
END_MESSAGE_MAP()

TEST(MessageLoop, RunIdlesDispatchesThreadMessagesAndEndsOnQuit)
{
    kxgui::PumpUntilIdle();
    CLoopApp app;
    EXPECT_EQ(app.Run(), 3);
    // Trace: the empty queue brings OnIdle(0), which logs and posts the job, then OnIdle(1), which
    // ends idling; the job is pumped, dispatched through the thread map and posts the quit; the
    // next peek finds WM_QUIT, so no second idle runs before ExitInstance logs.
    EXPECT_EQ(app.log, (std::vector<std::string>{"idle", "job", "exit"}));
    // Constructing the CWinApp made it both the application and this thread's thread object.
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
}

TEST(MessageLoop, MouseMovesToTheSamePlaceDoNotRestartIdle)
{
    CWinThread thread;
    MSG move = {};
    move.message = WM_MOUSEMOVE;
    move.pt = {10, 20};
    // The first move to (10,20) is news, the repeat is not, and moving x to 11 counts again.
    EXPECT_TRUE(thread.IsIdleMessage(&move));
    EXPECT_FALSE(thread.IsIdleMessage(&move));
    move.pt.x = 11;
    EXPECT_TRUE(thread.IsIdleMessage(&move));
    MSG paint = {};
    paint.message = WM_PAINT;
    // Paints never restart idle.
    EXPECT_FALSE(thread.IsIdleMessage(&paint));
    MSG key = {};
    key.message = WM_KEYDOWN;
    // Any other message, such as a key press, does.
    EXPECT_TRUE(thread.IsIdleMessage(&key));
}

} // namespace

namespace
{

// ---- pre-translation --------------------------------------------------------

std::vector<std::string> g_pretranslated;

class CNamedWnd : public CWnd
{
public:
    explicit CNamedWnd(const char* name, bool consumes = false) : m_name(name), m_consumes(consumes) {}
    int keyDowns = 0;
    // Logs only key presses so the walk's order shows; m_consumes decides whether the walk stops
    // here.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != WM_KEYDOWN)
            return FALSE;
        g_pretranslated.push_back(m_name);
        return m_consumes;
    }

protected:
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keyDowns; }
    DECLARE_MESSAGE_MAP()

private:
    std::string m_name;
    bool m_consumes;
};
BEGIN_MESSAGE_MAP(CNamedWnd, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class PreTranslateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pretranslated.clear();
        // Frame, pane and leaf nest in that order; the frame, made main window below, consumes
        // keys while the other two only log them.
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 150), nullptr, 0));
        ASSERT_TRUE(m_pane.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 100, 100), &m_frame, 1));
        ASSERT_TRUE(m_leaf.Create(nullptr, "leaf", WS_VISIBLE, CRect(0, 0, 50, 50), &m_pane, 2));
        m_app.m_pMainWnd = &m_frame;
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    CWinApp m_app;
    CNamedWnd m_frame{"frame", true};
    CNamedWnd m_pane{"pane"};
    CNamedWnd m_leaf{"leaf"};
};

TEST_F(PreTranslateTest, KeysArePreTranslatedFromTheirWindowUpToTheMainWindow)
{
    m_leaf.PostMessage(WM_KEYDOWN, VK_F5, 0);
    EXPECT_TRUE(m_app.PumpMessage());
    // The walk goes from the key's window through its parents to the main window; the frame
    // returns TRUE, so the key is never dispatched.
    EXPECT_EQ(g_pretranslated, (std::vector<std::string>{"leaf", "pane", "frame"}));
    EXPECT_EQ(m_leaf.keyDowns, 0); // the frame consumed it

    // a popup outside the main window: its own chain, then the main window
    CNamedWnd popup("popup");
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, CRect(300, 0, 350, 50), nullptr, 0));
    g_pretranslated.clear();
    popup.PostMessage(WM_KEYDOWN, VK_F5, 0);
    EXPECT_TRUE(m_app.PumpMessage());
    // The popup is no child of the frame, so its walk covers only itself, and PreTranslateMessage
    // then offers the key to the main window.
    EXPECT_EQ(g_pretranslated, (std::vector<std::string>{"popup", "frame"}));
    popup.DestroyWindow();
}

TEST_F(PreTranslateTest, AMessageNobodyConsumesIsDispatched)
{
    m_leaf.PostMessage(WM_KEYDOWN, VK_F5, 0);
    m_app.m_pMainWnd = &m_pane; // the walk now stops at the pane, before the frame
    EXPECT_TRUE(m_app.PumpMessage());
    EXPECT_EQ(g_pretranslated, (std::vector<std::string>{"leaf", "pane"}));
    // Nobody returned TRUE, so the key was translated and dispatched to the leaf's OnKeyDown.
    EXPECT_EQ(m_leaf.keyDowns, 1);
}

// A container that lets the dialog manager handle Tab between its controls.
class CTabContainer : public CWnd
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override { return PreTranslateInput(pMsg); }
};

TEST(PreTranslateInput, TabMovesTheFocusThroughTheDialogManager)
{
    CWinApp app;
    CTabContainer container;
    // WS_EX_CONTROLPARENT makes the dialog manager step into the container's children when moving
    // with Tab.
    ASSERT_TRUE(container.CreateEx(WS_EX_CONTROLPARENT, nullptr, "tabs", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100),
                                   nullptr, 0));
    CButton first, second;
    ASSERT_TRUE(first.Create("first", WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 24), &container, 1));
    ASSERT_TRUE(second.Create("second", WS_VISIBLE | WS_TABSTOP, CRect(0, 30, 80, 54), &container, 2));
    app.m_pMainWnd = &container;
    kxgui::Activate(container.m_hWnd);
    first.SetFocus();
    first.PostMessage(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(app.PumpMessage());
    // Tab from the first WS_TABSTOP button landed on the second, so the dialog manager took and
    // handled the key.
    EXPECT_EQ(::GetFocus(), second.m_hWnd);
    app.m_pMainWnd = nullptr;
    container.DestroyWindow();
}

} // namespace

namespace
{

class CTipWnd : public CWnd
{
public:
    mutable std::vector<CPoint> hits;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override
    {
        hits.push_back(point);
        return CWnd::OnToolHitTest(point, pTI);
    }
};

TEST(ToolTips, MouseMovesAskTheWindowsThatEnabledThem)
{
    CWinApp app;
    CTipWnd top, tipped, plain;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(tipped.Create(nullptr, "tipped", WS_VISIBLE, CRect(10, 10, 60, 60), &top, 1));
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_VISIBLE, CRect(100, 10, 150, 60), &top, 2));
    app.m_pMainWnd = &top;
    // EnableToolTips returns the previous state, FALSE while tips were off, and sets WF_TOOLTIPS
    // on the window.
    EXPECT_FALSE(tipped.EnableToolTips(TRUE));
    EXPECT_TRUE(tipped.m_nFlags & WF_TOOLTIPS);

    // Both children get a move to (5,7) in their own client coordinates, one pump each.
    tipped.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    plain.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    EXPECT_TRUE(app.PumpMessage());
    EXPECT_TRUE(app.PumpMessage());
    ASSERT_EQ(tipped.hits.size(), 1u);
    EXPECT_EQ(tipped.hits[0], CPoint(5, 7));
    EXPECT_TRUE(plain.hits.empty());
    // Neither the child without tips nor the parent containing both is asked.
    EXPECT_TRUE(top.hits.empty());

    EXPECT_TRUE(tipped.EnableToolTips(FALSE));
    tipped.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 7));
    EXPECT_TRUE(app.PumpMessage());
    // After EnableToolTips(FALSE) the next move asks nobody, so the count stays 1.
    EXPECT_EQ(tipped.hits.size(), 1u);
    app.m_pMainWnd = nullptr;
    top.DestroyWindow();
}

// Hands back its tip text as a copy on the C heap, or the callback marker.
class CHeapTipWnd : public CWnd
{
public:
    const char* m_pszTip = nullptr;
    mutable std::vector<const void*> handedOut;
    INT_PTR OnToolHitTest(CPoint, TOOLINFOA* pTI) const override
    {
        // _strdup allocates on the C heap; LPSTR_TEXTCALLBACKA is a marker value, not memory, and
        // must not be freed.
        pTI->lpszText = m_pszTip ? _strdup(m_pszTip) : LPSTR_TEXTCALLBACKA;
        handedOut.push_back(pTI->lpszText);
        return 1;
    }
};

std::vector<std::string> g_freedTipTexts;
std::vector<const void*> g_freedTipPointers;

TEST(ToolTips, TipTextsOnTheHeapAreFreedAndTheCallbackMarkerIsNot)
{
    CWinApp app;
    CHeapTipWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    app.m_pMainWnd = &top;
    top.EnableToolTips(TRUE);
    g_freedTipTexts.clear();
    g_freedTipPointers.clear();
    // The hook sees each tip text the framework frees; a capture-free lambda converts to the
    // function pointer.
    CWnd::g_pfnToolTipTextFreed = [](LPCSTR lpszText)
    {
        g_freedTipTexts.emplace_back(lpszText);
        g_freedTipPointers.push_back(lpszText);
    };

    top.m_pszTip = "pane tip";
    top.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    EXPECT_TRUE(app.PumpMessage());
    top.m_pszTip = nullptr;
    top.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 7));
    EXPECT_TRUE(app.PumpMessage());

    CWnd::g_pfnToolTipTextFreed = nullptr;
    ASSERT_EQ(top.handedOut.size(), 2u);
    EXPECT_EQ(g_freedTipTexts, std::vector<std::string>{"pane tip"});
    // Exactly the first handed-out pointer was freed; the second, the callback marker, was not.
    EXPECT_EQ(g_freedTipPointers, std::vector<const void*>{top.handedOut[0]});
    app.m_pMainWnd = nullptr;
    top.DestroyWindow();
}

// ---- timers and idle updates ---------------------------------------------

const UINT_PTR kWatchTimer = 7; // only looks, changes no command
const UINT_PTR kWorkTimer = 8;
const UINT_PTR kBoundTimer = 9; // ends a loop that waits in vain
const UINT kBoundMs = 5000;
const int kTicks = 5;

// A frame whose caps indicator is updated at idle time, as every bar and
// pane of the program is. A timer run by the loop is set from the first
// update, so that its ticks all come after the first idle; the ordinary
// timer is stopped at each tick and set again by the next update, so each
// of its ticks waits for an update after the one before.
class CTickFrame : public CFrameWnd
{
public:
    CStatusBar m_status;
    int updates = 0;
    std::vector<int> updatesAtTicks;
    bool timedOut = false;

    // WM_TIMER asks this for the idle decision: only ticks of the watch timer leave idle off.
    BOOL IsTimerIdleMessage(UINT_PTR nIDEvent) const override { return nIDEvent != kWatchTimer; }
    int RunTicks(CWinApp& app, UINT_PTR timer)
    {
        m_timer = timer;
        m_armed = false;
        updatesAtTicks.clear();
        timedOut = false;
        // The bound timer ends Run after 5000 ms even if the wanted ticks never come, and timedOut
        // records that.
        SetTimer(kBoundTimer, kBoundMs, nullptr);
        return app.Run();
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        if (CFrameWnd::OnCreate(lpcs) == -1 || !m_status.Create(this) || !m_status.SetIndicators(indicators, 2))
            return -1;
        return 0;
    }
    afx_msg void OnUpdateCaps(CCmdUI* pCmdUI)
    {
        ++updates;
        pCmdUI->Enable();
        // Armed on the first update only, so every tick follows an idle update; m_armed also keeps
        // later updates from setting the timer again.
        if (m_timer != 0 && !m_armed)
        {
            SetTimer(m_timer, 10, nullptr);
            m_armed = true;
        }
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        if (nIDEvent == kBoundTimer)
            timedOut = true;
        else if (nIDEvent == m_timer)
        {
            // Records how many updates had run when this tick came.
            updatesAtTicks.push_back(updates);
            if (nIDEvent == kWorkTimer)
            {
                // Stopping the work timer and clearing m_armed means its next tick needs another
                // idle update to rearm it.
                KillTimer(nIDEvent);
                m_armed = false;
            }
        }
        // After kTicks (5) ticks, or on the bound timer, all timers stop and the quit ends Run
        // with 0.
        if (timedOut || static_cast<int>(updatesAtTicks.size()) == kTicks)
        {
            KillTimer(m_timer);
            KillTimer(kBoundTimer);
            m_timer = 0;
            ::PostQuitMessage(0);
        }
    }
    DECLARE_MESSAGE_MAP()

private:
    UINT_PTR m_timer = 0;
    bool m_armed = false;
};
BEGIN_MESSAGE_MAP(CTickFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateCaps)
END_MESSAGE_MAP()

class IdleTimers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFrame = new CTickFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "ticks", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        m_pFrame->ShowWindow(SW_SHOW);
        m_app.m_pMainWnd = m_pFrame;
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr; // no quit for the test's thread
        if (m_pFrame)
            m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    CWinApp m_app{"Kestrelux"};
    CTickFrame* m_pFrame = nullptr;
};

TEST_F(IdleTimers, TheWindowTellsWhichTicksRestartIdle)
{
    MSG tick = {};
    tick.message = WM_TIMER;
    tick.hwnd = m_pFrame->m_hWnd;
    tick.wParam = kWatchTimer;
    // The frame calls its watch timer no activity and the work timer activity.
    EXPECT_FALSE(m_app.IsIdleMessage(&tick));
    tick.wParam = kWorkTimer;
    EXPECT_TRUE(m_app.IsIdleMessage(&tick));
    // a window without an object cannot tell: its ticks count
    tick.hwnd = ::GetDesktopWindow();
    tick.wParam = kWatchTimer;
    EXPECT_TRUE(m_app.IsIdleMessage(&tick));
    // nor can a tick of the thread's own timers
    tick.hwnd = nullptr;
    EXPECT_TRUE(m_app.IsIdleMessage(&tick));
}

TEST_F(IdleTimers, TicksOfAWatchTimerLeaveTheCommandsAloneAndOtherTicksUpdateThem)
{
    EXPECT_EQ(m_pFrame->RunTicks(m_app, kWatchTimer), 0);
    EXPECT_FALSE(m_pFrame->timedOut) << "waited for " << kTicks << " ticks of the watch timer";
    ASSERT_EQ(m_pFrame->updatesAtTicks.size(), static_cast<size_t>(kTicks));
    EXPECT_GT(m_pFrame->updatesAtTicks[0], 0);
    // All five watch ticks saw the same update count, so no idle update ran between them.
    EXPECT_EQ(m_pFrame->updatesAtTicks, std::vector<int>(kTicks, m_pFrame->updatesAtTicks[0]));

    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_pFrame->RunTicks(m_app, kWorkTimer), 0);
    EXPECT_FALSE(m_pFrame->timedOut) << "waited for " << kTicks << " ticks of the other timer, each after an update";
    ASSERT_EQ(m_pFrame->updatesAtTicks.size(), static_cast<size_t>(kTicks));
    // Each work tick restarts idle, whose update rearms the timer, so each tick sees at least one
    // more update than the one before.
    for (int i = 1; i < kTicks; ++i)
        EXPECT_GT(m_pFrame->updatesAtTicks[i], m_pFrame->updatesAtTicks[i - 1]) << "tick " << i;
}

} // namespace
