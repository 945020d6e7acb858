// The control bar object and the frame-wide bar services on real frames:
// the bar list, the frame set-up, bar creation, the frame-bar query, layout
// with the reposition query, status texts, the docking test frame and how
// bars paint.
#include "framework/win/FrameWnd.h"
#include "framework/win/StatusBar.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/RefusedWindowClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace control_bar_object_test
{

// The four bar ids are consecutive from kIdBar1, which is AFX_IDW_CONTROLBAR_FIRST (0xE800, 59392)
// plus 40, so kIdBar1 is 59432, kIdBar2 59433 and kIdBar3 59434; the docking dump in the later
// test prints these decimal values.
const UINT kIdBar1 = AFX_IDW_CONTROLBAR_FIRST + 40;
const UINT kIdBar2 = kIdBar1 + 1;
const UINT kIdBar3 = kIdBar1 + 2;
const UINT kIdBar4 = kIdBar1 + 3;
const UINT kIdDialogBar = kIdBar1 + 4;
const UINT kIdLogCommand = 0x8140;
const UINT kIdPaneCommand = 0x8141;
const char kProfile[] = "docking-object-test";

// The log command of the shared test profile; the tests that use it may
// run in one process, in any order.
CExtCmdItem* LogCommand()
{
    // The profile and its commands outlive each test, so the command is looked up first and made
    // only when no earlier test has made it; every caller then changes the same item's texts.
    CExtCmdItem* pCmd = g_CmdManager->FindCommand(kProfile, kIdLogCommand);
    return pCmd != nullptr ? pCmd : g_CmdManager->NewCommand(kProfile, kIdLogCommand);
}

// Resizable bars of a fixed size until rows lay them out.
class CSizedBar : public CExtControlBar
{
public:
    // A horizontal bar is 160 by 40 and a vertical one 40 by 160, so the test's expected
    // rectangles and pixel positions stay fixed whatever the theme.
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(160, 40) : CSize(40, 160); }
    // The dynamic size uses the fixed one, with the orientation taken only from the LM_HORZ bit of
    // the mode.
    CSize CalcDynamicLayout(int, DWORD dwMode) override { return CalcFixedLayout(FALSE, (dwMode & LM_HORZ) != 0); }
};

// Returns false only when the window cannot be made; the docking itself is not checked, so callers
// look at the result after a Layout().
bool CreateDockedBar(CSizedBar& bar, CFrameWnd& frame, UINT nID, UINT nDockBarID, LPCRECT lpRect = nullptr)
{
    // The bar starts with a top alignment; docking below then moves it to whichever edge
    // nDockBarID names.
    if (!bar.Create("bar", &frame, nID, WS_CHILD | WS_VISIBLE | CBRS_TOP))
        return false;
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // A null lpRect lets the dock bar choose the place, while a rectangle puts the bar there, e.g.
    // beside another bar in the same row.
    frame.DockControlBar(&bar, nDockBarID, lpRect);
    return true;
}

// A window that is neither a frame nor a control bar, as a dialog is.
bool CreateHost(CWnd& host, CWnd* pParent, const CRect& rc)
{
    // The host gets the system window brush and clips its children, so a bar inside it paints over
    // a plain background that the paint test can sample.
    return host.CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_WINDOW)), "host",
                         WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, pParent, 0x300) != FALSE;
}

class ExtControlBarObjectTest : public ::testing::Test
{
protected:
    // Each test gets a fresh docking test frame of 660 by 520 pixels, and fails at once if the
    // frame cannot be made.
    void SetUp() override { ASSERT_TRUE(m_frame.CreateTestFrame(CRect(40, 40, 700, 560))); }
    void TearDown() override
    {
        // The docking style and the installed paint manager are process-wide, so they are put back
        // here so that changes made by the style and paint tests do not leak into later tests.
        CExtControlBar::g_nDockingStyle = -1;
        g_PaintManager.InstallPaintManager(nullptr);
        // Pumping lets the messages posted during the test, e.g. delayed layout or destruction,
        // run before the next test starts.
        kxgui::PumpUntilIdle();
    }
    void Layout()
    {
        // Layout is asked for and the queue is drained, so bar positions and visibility are final
        // when a test reads them.
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // A bar docked at the top, and one in a window that is not a frame.
    void CreateDockedAndHostedBars(CSizedBar& bar, CWnd& host, CSizedBar& hosted, DWORD dwHostedStyle)
    {
        ASSERT_TRUE(CreateDockedBar(bar, m_frame, kIdBar1, AFX_IDW_DOCKBAR_TOP));
        ASSERT_TRUE(CreateHost(host, &m_frame, CRect(200, 150, 440, 330)));
        ASSERT_TRUE(hosted.Create("dialog bar", &host, kIdDialogBar, dwHostedStyle));
        Layout();
    }
    CTestDockFrame m_frame;
};

TEST(ExtControlBarRegistry, BarsWithoutWindowsAreListedInConstructionOrder)
{
    // Other bar objects may already exist in the process, so the list is checked from its size
    // before these three are built.
    const INT_PTR nBefore = CExtControlBar::g_AllBars.GetSize();
    auto pA = std::make_unique<CExtControlBar>();
    auto pB = std::make_unique<CExtControlBar>();
    auto pC = std::make_unique<CExtControlBar>();
    // A bar is put on the list when the C++ object is constructed, with no window made yet.
    ASSERT_EQ(CExtControlBar::g_AllBars.GetSize(), nBefore + 3);
    EXPECT_EQ(CExtControlBar::g_AllBars[nBefore], pA.get());
    EXPECT_EQ(CExtControlBar::g_AllBars[nBefore + 1], pB.get());
    EXPECT_EQ(CExtControlBar::g_AllBars[nBefore + 2], pC.get());
    // Destroying the middle bar takes it off the list and closes the gap, keeping the others in
    // their order.
    pB.reset();
    ASSERT_EQ(CExtControlBar::g_AllBars.GetSize(), nBefore + 2);
    EXPECT_EQ(CExtControlBar::g_AllBars[nBefore], pA.get());
    EXPECT_EQ(CExtControlBar::g_AllBars[nBefore + 1], pC.get());
}

TEST(ExtControlBarRegistry, RegisteredMessagesAndDefaults)
{
    // The messages are registered by name, so any window in the process that registers the same
    // string gets the same id.
    EXPECT_EQ(CExtControlBar::g_nMsgConstructPopupMenu,
              ::RegisterWindowMessageA("CExtControlBar::g_nMsgConstructPopupMenu"));
    EXPECT_EQ(CExtControlBar::g_nMsgCustomNcAreaQuery,
              ::RegisterWindowMessageA("CExtControlBar::g_nMsgCustomNcAreaQuery"));
    DWORD dwStyle = 0;
    ASSERT_TRUE(CExtControlBar::g_DockBarStyles.Lookup(AFX_IDW_DOCKBAR_BOTTOM, dwStyle));
    EXPECT_EQ(dwStyle, 0x8200u);
    CExtControlBar bar;
    EXPECT_TRUE(bar.m_bCaptionAlwaysAtTop);
    EXPECT_FALSE(bar.m_bFixedMode);
    EXPECT_EQ(bar.GetMinimalFloatingSize(), CSize(80, 60));
    EXPECT_LE(bar.GetFrameWidth(), 4);
    // Worked: the non-client width is the small caption height, plus the frame width (at most 4),
    // plus one pixel.
    EXPECT_EQ(bar.m_nNcWidth, ::GetSystemMetrics(SM_CYSMCAPTION) + bar.GetFrameWidth() + 1);
    // A bar that is not docked through a frame counts as docked.
    EXPECT_TRUE(bar.IsDocked());
    EXPECT_FALSE(bar.IsFloating());
}

// EnableFrameDocking is compared with plain frame docking: it swaps in the toolkit's outer dock
// bars for the edges it is asked for, and a second call leaves them as they are.
TEST_F(ExtControlBarObjectTest, EnableFrameDockingReplacesTheEdgesItMay)
{
    m_frame.EnableDocking(CBRS_ALIGN_ANY);
    auto dockBar = [this](UINT nID) { return m_frame.GetControlBar(nID); };
    // Asked only for the top edge, the call still replaces the top dock bar but returns false; the
    // other three edges keep their plain dock bars.
    EXPECT_FALSE(CExtControlBar::EnableFrameDocking(&m_frame, CBRS_ALIGN_TOP));
    EXPECT_TRUE(dockBar(AFX_IDW_DOCKBAR_TOP)->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar)));
    for (UINT nID : {AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
        EXPECT_FALSE(dockBar(nID)->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar))) << nID;

    EXPECT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame, CBRS_ALIGN_ANY));
    CControlBar* arrFirst[4];
    const UINT kIds[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
    for (int i = 0; i < 4; ++i)
    {
        arrFirst[i] = dockBar(kIds[i]);
        ASSERT_NE(arrFirst[i], nullptr);
        EXPECT_TRUE(arrFirst[i]->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar))) << kIds[i];
        // Each outer dock bar's alignment matches its edge, e.g. the bottom dock bar carries
        // CBRS_ALIGN_BOTTOM.
        EXPECT_EQ(arrFirst[i]->GetBarStyle() & CBRS_ALIGN_ANY, kIds[i] == AFX_IDW_DOCKBAR_TOP      ? CBRS_ALIGN_TOP
                                                               : kIds[i] == AFX_IDW_DOCKBAR_BOTTOM ? CBRS_ALIGN_BOTTOM
                                                               : kIds[i] == AFX_IDW_DOCKBAR_LEFT   ? CBRS_ALIGN_LEFT
                                                                                                   : CBRS_ALIGN_RIGHT);
    }
    // The frame also switches its floating frames to the toolkit's mini frame class.
    EXPECT_EQ(m_frame.m_pFloatingFrameClass, RUNTIME_CLASS(CExtMiniDockFrameWnd));

    // A repeated call returns true and keeps the very same dock bar objects, as compared with the
    // pointers saved in arrFirst.
    EXPECT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame, CBRS_ALIGN_ANY));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dockBar(kIds[i]), arrFirst[i]);
    // Only the four live outer dock bars are left in the frame's list.
    int nDockBars = 0;
    POSITION pos = m_frame.m_listControlBars.GetHeadPosition();
    while (pos != nullptr)
    {
        auto* pBar = static_cast<CControlBar*>(m_frame.m_listControlBars.GetNext(pos));
        if (!pBar->IsDockBar())
            continue;
        ++nDockBars;
        EXPECT_TRUE(::IsWindow(pBar->m_hWnd));
        EXPECT_TRUE(pBar->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar)));
    }
    // Exactly four dock bars are listed, so the dock bars that were replaced are taken off the
    // frame's list and not merely hidden.
    EXPECT_EQ(nDockBars, 4);
}

TEST_F(ExtControlBarObjectTest, EnableFrameDockingFailsSoundlyWhenTheOuterDockBarCannotBeMade)
{
    m_frame.EnableDocking(CBRS_ALIGN_ANY);
    {
        // While this object lives, creating a window of the named class fails, so the outer dock
        // bar for the first edge cannot be made.
        CRefusedWindowClass refused("Quorbis-DockBar");
        ASSERT_TRUE(refused.IsHooked());
        EXPECT_FALSE(CExtControlBar::EnableFrameDocking(&m_frame, CBRS_ALIGN_ANY));
        // One refusal means the call gives up after the first failure and does not try the
        // remaining edges.
        EXPECT_EQ(refused.Refusals(), 1) << "it stops at the first edge";
    }
    EXPECT_TRUE(ProcessHeapsAreSound());
    // After the failure the frame has no top dock bar at all; the old one is already gone when the
    // new one fails to be made.
    EXPECT_EQ(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP), nullptr);
    // once the windows can be made, the frame docks as before
    EXPECT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame, CBRS_ALIGN_ANY));
    for (UINT nID : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    {
        CControlBar* pDockBar = m_frame.GetControlBar(nID);
        ASSERT_NE(pDockBar, nullptr) << nID;
        EXPECT_TRUE(pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar))) << nID;
    }
    EXPECT_TRUE(ProcessHeapsAreSound());
}

TEST_F(ExtControlBarObjectTest, CreateTakesTheCommandTextAndTheToolkitClass)
{
    // Without a profile for the frame the command lookup that Create does for the caption finds
    // nothing.
    ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_frame.m_hWnd));
    CExtCmdItem* pCmd = LogCommand();
    ASSERT_NE(pCmd, nullptr);
    // The menu text carries an accelerator mark and a second line; the bar's caption is expected
    // to keep only "Log".
    pCmd->m_sMenuText = "&Log\nsecond line";

    CExtControlBar named, unnamed, captioned;
    ASSERT_TRUE(named.Create(nullptr, &m_frame, kIdLogCommand, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    // With id 0 and no caption there is no command to read, so the window text is empty.
    ASSERT_TRUE(unnamed.Create(nullptr, &m_frame, 0, WS_CHILD | CBRS_TOP));
    // A caption the caller gives is cut at its first line break too.
    ASSERT_TRUE(captioned.Create("Log\nmore", &m_frame, kIdLogCommand, WS_CHILD | CBRS_TOP));
    CString sText;
    named.GetWindowText(sText);
    EXPECT_STREQ(sText, "Log");
    unnamed.GetWindowText(sText);
    EXPECT_STREQ(sText, "");
    captioned.GetWindowText(sText);
    EXPECT_STREQ(sText, "Log");
    char szClass[64] = {};
    ::GetClassNameA(named.m_hWnd, szClass, sizeof(szClass));
    // Create registers and uses the toolkit's own window class and not the framework's default bar
    // class.
    EXPECT_STREQ(szClass, "Quorbis-ControlBar");
    EXPECT_EQ(named.GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_TOP));
    // WS_CLIPCHILDREN is added even though the caller did not ask for it.
    EXPECT_TRUE(named.GetStyle() & WS_CLIPCHILDREN);
    // A resizable bar's frame gets the toolkit's dock bars when it is made.
    EXPECT_TRUE(m_frame.GetControlBar(AFX_IDW_DOCKBAR_LEFT)->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar)));
    named.DestroyWindow();
    unnamed.DestroyWindow();
    captioned.DestroyWindow();
    g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
}

// A bar made as a top-level window: the id it is created with would be
// taken for a menu, so the window is made without one.
class CTopLevelBar : public CExtControlBar
{
public:
    // The base PreCreateWindow is called after hMenu is cleared, so the toolkit still sees and can
    // change the rest of the create data.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.hMenu = nullptr;
        return CExtControlBar::PreCreateWindow(cs);
    }
};

TEST(ExtControlBarCreate, ABarWithoutParentTakesTheStringOfItsId)
{
    struct Case
    {
        UINT nID;
        const char* text;
    };
    // 0x8001 is "Theme test command\nTheme test" in the tests' string table
    for (const Case& c : {Case{0x8001, "Theme test command"}, Case{0, ""}, Case{0x7FF0, ""}})
    {
        CTopLevelBar bar;
        // With no parent and no caption, the caption comes from the string resource of the id, cut
        // at its first line break; an id with no string, and id 0, give an empty caption.
        ASSERT_TRUE(bar.Create(nullptr, nullptr, c.nID, WS_POPUP)) << c.nID;
        CString sText;
        bar.GetWindowText(sText);
        EXPECT_STREQ(sText, c.text) << c.nID;
        // Each bar's window is destroyed inside the loop, before its object leaves scope.
        bar.DestroyWindow();
    }
}

TEST(ExtControlBarCreate, RightToLeftLayoutIsRemoved)
{
    CFrameWnd* pFrame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(pFrame->Create(nullptr, "rtl", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 400, 300), nullptr,
                               nullptr, WS_EX_LAYOUTRTL));
    ASSERT_TRUE(pFrame->GetExStyle() & WS_EX_LAYOUTRTL);
    // A plain child of this frame takes the layout over.
    HWND hPlain = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, pFrame->m_hWnd, nullptr, nullptr, nullptr);
    EXPECT_TRUE(::GetWindowLongA(hPlain, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    ::DestroyWindow(hPlain);
    CExtControlBar bar;
    ASSERT_TRUE(bar.Create("rtl bar", pFrame, kIdBar1, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    // The bar clears both the mirrored layout and right-to-left reading, whatever it would have
    // inherited.
    EXPECT_EQ(bar.GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0u);
    bar.DestroyWindow();
    pFrame->DestroyWindow();
    kxgui::PumpUntilIdle();
}

TEST(ExtControlBarCreate, ABarMadeInAWindowThatIsNotAFrameKeepsItsAlignment)
{
    HWND hHost = kxgui::CreateTestWindow(300, 200, "not a frame");
    ASSERT_NE(hHost, nullptr);
    CWnd host;
    // Attach makes a permanent window object for the host, so the bar sees a parent that is a CWnd
    // but not a CFrameWnd.
    host.Attach(hHost); // a permanent window object that is no frame
    CExtControlBar bar;
    // With no frame to dock in, the bar keeps the CBRS_LEFT alignment and tooltip bit it was
    // created with and reports a vertical dock from it.
    ASSERT_TRUE(bar.Create("hosted", &host, kIdBar1, WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_TOOLTIPS));
    EXPECT_TRUE(bar.IsDialogHosted());
    EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_LEFT));
    EXPECT_NE(bar.GetBarStyle() & CBRS_TOOLTIPS, 0u);
    EXPECT_TRUE(bar.IsDockedVertically());
    EXPECT_FALSE(bar.IsDockedHorizontally());
    bar.DestroyWindow();
    // The host object is detached before the window is destroyed by handle, so the CWnd holds no
    // handle when it leaves scope.
    host.Detach();
    ::DestroyWindow(hHost);
}

TEST(ExtControlBarCreate, ABarSubclassedInAWindowThatIsNotAFrameTakesItsBarStyleFromItsWindowStyle)
{
    HWND hHost = kxgui::CreateTestWindow(300, 200, "not a frame");
    ASSERT_NE(hHost, nullptr);
    CWnd host;
    host.Attach(hHost);
    // The toolkit class must be registered before CreateWindowExA can make a window of it by name,
    // as a dialog template would.
    ASSERT_TRUE(CExtControlBar::RegisterBarClass());
    // As a dialog template makes it: the bar style in the window style.
    HWND hBar = ::CreateWindowExA(0, "Quorbis-ControlBar", "from a template", WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, 0,
                                  0, 120, 80, hHost, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hBar, nullptr);
    CExtControlBar bar;
    // This bar style is set before subclassing only to show that it does not survive.
    bar.SetBarStyle(CBRS_ALIGN_LEFT | CBRS_TOOLTIPS);
    ASSERT_TRUE(bar.SubclassWindow(hBar));
    EXPECT_TRUE(bar.IsDialogHosted());
    // After subclassing, the bar style is exactly the alignment taken from the window style; the
    // earlier CBRS_LEFT and CBRS_TOOLTIPS are gone.
    EXPECT_EQ(bar.GetBarStyle(), static_cast<DWORD>(CBRS_ALIGN_TOP));
    EXPECT_TRUE(bar.IsDockedHorizontally());
    bar.DestroyWindow();
    host.Detach();
    ::DestroyWindow(hHost);
}

TEST_F(ExtControlBarObjectTest, ABarPutsAnItemForItsCommandIntoABarsMenu)
{
    ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_frame.m_hWnd));
    // Only the command for kIdPaneCommand is added to the profile; kIdBar4 has none, which the
    // last check relies on.
    ASSERT_NE(g_CmdManager->NewCommand(kProfile, kIdPaneCommand), nullptr);
    CExtControlBar listed, unknown;
    ASSERT_TRUE(listed.Create("Log", &m_frame, kIdPaneCommand, WS_CHILD | CBRS_TOP));
    ASSERT_TRUE(unknown.Create("Unknown", &m_frame, kIdBar4, WS_CHILD | CBRS_TOP));
    CExtPopupMenuWnd popup;
    HMENU hEmpty = ::CreatePopupMenu();
    // The popup is filled from an empty menu, so it starts with no items and each successful put
    // adds exactly one.
    ASSERT_TRUE(popup.UpdateFromMenuHandle(m_frame.m_hWnd, hEmpty, false));
    ::DestroyMenu(hEmpty);
    EXPECT_TRUE(listed.PutToPopupMenu(&popup));
    ASSERT_EQ(popup.ItemGetCount(), 1);
    // The item carries the bar's own command id, which is what lets the menu show or hide that
    // bar.
    EXPECT_EQ(popup.ItemGetCmdID(0), kIdPaneCommand);
    // Kept out of bars menus, or every bar locked: no item.
    listed.m_bListedInBarsMenu = false;
    EXPECT_FALSE(listed.PutToPopupMenu(&popup));
    listed.m_bListedInBarsMenu = true;
    CExtControlBar::g_bLockAllBars = true;
    EXPECT_FALSE(listed.PutToPopupMenu(&popup));
    CExtControlBar::g_bLockAllBars = false;
    // A command the frame's profile does not know puts nothing, and says so.
    EXPECT_FALSE(unknown.PutToPopupMenu(&popup));
    // None of the refused puts added an item: the popup still holds only the one from the first
    // put.
    EXPECT_EQ(popup.ItemGetCount(), 1);
}

TEST_F(ExtControlBarObjectTest, CollectFrameBarsFilters)
{
    CSizedBar top, left, floating, hidden, dialogBar;
    ASSERT_TRUE(CreateDockedBar(top, m_frame, kIdBar1, AFX_IDW_DOCKBAR_TOP));
    ASSERT_TRUE(CreateDockedBar(left, m_frame, kIdBar2, AFX_IDW_DOCKBAR_LEFT));
    ASSERT_TRUE(CreateDockedBar(floating, m_frame, kIdBar3, AFX_IDW_DOCKBAR_TOP));
    ASSERT_TRUE(CreateDockedBar(hidden, m_frame, kIdBar4, AFX_IDW_DOCKBAR_RIGHT));
    // The third bar is docked first and then floated, so it has been through the frame and still
    // names it as its docking frame.
    floating.FloatAt(300, 300, CBRS_ALIGN_TOP);
    // Hiding the fourth bar without a delayed layout keeps it docked on the right but invisible.
    m_frame.ShowControlBar(&hidden, FALSE, FALSE);
    CWnd host;
    ASSERT_TRUE(CreateHost(host, &m_frame, CRect(200, 150, 440, 330)));
    // The dialog bar sits in a plain child window, so it is never docked through the frame and
    // reports itself as docked and hosted.
    ASSERT_TRUE(dialogBar.Create("dialog bar", &host, kIdDialogBar, WS_CHILD | WS_VISIBLE));
    Layout();

    EXPECT_TRUE(top.IsDockedAtTop());
    EXPECT_TRUE(left.IsDockedAtLeft());
    EXPECT_TRUE(left.IsDockedVertically());
    EXPECT_TRUE(floating.IsFloating());
    EXPECT_EQ(floating.GetDockingFrame(), &m_frame);
    EXPECT_TRUE(dialogBar.IsDialogHosted());
    EXPECT_TRUE(dialogBar.IsDocked());

    CRect rcFloat, rcTop;
    floating.GetParentFrame()->GetWindowRect(&rcFloat);
    top.GetWindowRect(&rcTop);
    // A point far off the screen; the expected results for the cases that use it do not depend on
    // where a bar lies.
    const CPoint kNowhere(-1000, -1000);
    struct Case
    {
        DWORD dwFilter;
        POINT pt;
        std::vector<CExtControlBar*> expected;
    } cases[] = {
        {0x5FF, kNowhere, {&top, &left, &floating}},
        {0xFFF, kNowhere, {&top, &left, &floating, &hidden}},
        {0x8584, rcFloat.CenterPoint(), {&floating}},
        {0x8584, rcTop.CenterPoint(), {}},
        {0x57F, kNowhere, {&top, &left}}, // docked anywhere, not floating
        {0x50F, kNowhere, {&top}},
        {0xAFF, kNowhere, {&hidden}},
        {0x5F8, kNowhere, {}},
    };
    for (const Case& c : cases)
    {
        CArray<CExtControlBar*, CExtControlBar*> arrOut;
        // The first argument is null here, so the frame alone decides which bars are searched.
        CExtControlBar::CollectFrameBars(nullptr, &m_frame, arrOut, c.dwFilter, c.pt);
        ASSERT_EQ(arrOut.GetSize(), static_cast<INT_PTR>(c.expected.size())) << std::hex << c.dwFilter;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(arrOut[i], c.expected[i]) << std::hex << c.dwFilter << " #" << i;
    }
    CArray<CExtControlBar*, CExtControlBar*> arrSiblings;
    // Compared with the frame-wide result of the same filter, the top bar itself is missing,
    // leaving the left bar first and two bars in all.
    top.CollectSiblingBars(true, arrSiblings, 0x5FF, kNowhere);
    ASSERT_EQ(arrSiblings.GetSize(), 2);
    EXPECT_EQ(arrSiblings[0], &left);
}

TEST_F(ExtControlBarObjectTest, CollectFrameBarsFindsThePanesOfAContainerNotTheContainer)
{
    // The top outer dock bar is needed here because its circle dock bars are reached below.
    ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
    CExtControlBar panes[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(panes[i].Create("pane", &m_frame, kIdBar1 + static_cast<UINT>(i),
                                    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        panes[i].EnableDocking(CBRS_ALIGN_ANY);
    }
    // The first pane goes straight into circle dock bar 1 of the top outer dock bar and not
    // through the frame's own DockControlBar.
    static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))
        ->GetCircleDockBar(1)
        ->DockControlBar(&panes[0], nullptr);
    Layout();
    // Docking the second pane beside the first, on its left, wraps both in a container bar that
    // holds its own dock bar.
    ASSERT_TRUE(panes[1].DockBeside(50, &panes[0], AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    // A pane's dock bar has the container as its parent window; a null parent leaves the pointer
    // null, and the assertion below fails.
    CControlBar* pContainer = panes[0].m_pDockBar->GetParent() != nullptr
                                  ? static_cast<CControlBar*>(panes[0].m_pDockBar->GetParent())
                                  : nullptr;
    ASSERT_TRUE(pContainer != nullptr && pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    // Worked: the dump is expected to show the container's row, then its inner dock bar, whose
    // single row lists kIdBar2 (59433) before kIdBar1 (59432), since the second pane sits on the
    // left.
    const std::string sContainer = "  row " + std::to_string(pContainer->GetDlgCtrlID()) +
                                   "\n    CExtDockDynBar\n      row " + std::to_string(kIdBar2) + " " +
                                   std::to_string(kIdBar1) + "\n";
    EXPECT_NE(DumpDockLayout(&m_frame).find(sContainer), std::string::npos) << DumpDockLayout(&m_frame);
    for (CExtControlBar& pane : panes)
    {
        EXPECT_TRUE(pane.IsDocked());
        EXPECT_FALSE(pane.IsFloating());
        EXPECT_EQ(pane.GetDockingFrame(), &m_frame);
    }
    for (DWORD dwFilter : {0x5FFul, 0xFFFul})
    {
        CArray<CExtControlBar*, CExtControlBar*> arrOut;
        // For both filters the two panes come back and the container never does, even though the
        // container is a bar on the frame.
        CExtControlBar::CollectFrameBars(nullptr, &m_frame, arrOut, dwFilter, CPoint(-1000, -1000));
        ASSERT_EQ(arrOut.GetSize(), 2) << std::hex << dwFilter;
        EXPECT_EQ(arrOut[0], &panes[0]);
        EXPECT_EQ(arrOut[1], &panes[1]);
    }
    // The frame's window, and with it the bar windows, go here while the pane objects still exist.
    m_frame.DestroyWindow();
}

// A child that answers the layout messages and counts them.
class CLayoutProbe : public CWnd
{
public:
    // bExclude decides the answer this probe gives to the reposition query.
    bool Create(CWnd* pParent, UINT nID, const CRect& rc, bool bExclude)
    {
        m_bExclude = bExclude;
        return CreateEx(0, AfxRegisterWndClass(0), "probe", WS_CHILD | WS_VISIBLE, rc, pParent, nID) != FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CExtControlBar::g_nMsgQueryRepositionCalcEffect)
        {
            // The query passes its data block in wParam; the probe records whether it was asked in
            // query mode and sets the exclude answer.
            auto* pData = reinterpret_cast<CExtControlBar::QUERY_REPOSITION_CALC_EFFECT_DATA*>(wParam);
            ++m_nQueries;
            m_bSawQueryMode = pData->IsQueryMode();
            pData->ExcludeFromCalcEffect(m_bExclude);
            return 0;
        }
        // On each layout pass the probe claims a 20-pixel strip at the top: it grows the total
        // height and moves the free rectangle's top, but never moves itself.
        if (message == WM_SIZEPARENT)
        {
            ++m_nSizeParents;
            reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam)->sizeTotal.cy += 20;
            reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam)->rect.top += 20;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool m_bExclude = false, m_bSawQueryMode = false;
    int m_nQueries = 0, m_nSizeParents = 0;
};

TEST_F(ExtControlBarObjectTest, RepositionBarsQueriesFirstAndMovesNothingInQueryMode)
{
    CWnd parent;
    ASSERT_TRUE(CreateHost(parent, &m_frame, CRect(0, 0, 300, 200)));
    CLayoutProbe excluded, counted, outside, leftOver;
    ASSERT_TRUE(excluded.Create(&parent, 0xE810, CRect(0, 0, 10, 10), true));
    ASSERT_TRUE(counted.Create(&parent, 0xE811, CRect(0, 0, 10, 10), false));
    ASSERT_TRUE(outside.Create(&parent, 0x120, CRect(0, 0, 10, 10), false));
    // The left-over child has the id given as nIDLeftOver to RepositionBars and starts at (5, 5,
    // 15, 15).
    ASSERT_TRUE(leftOver.Create(&parent, 0xE900, CRect(5, 5, 15, 15), false));

    CRect rcQuery;
    // Every child is queried, even the one whose id lies outside 0xE800-0xE8FF, but only children
    // in that range get a WM_SIZEPARENT, and an excluded child gets none in query mode.
    CExtControlBar::RepositionBars(&parent, 0xE800, 0xE8FF, 0xE900, reposQuery, &rcQuery, nullptr, FALSE);
    EXPECT_EQ(excluded.m_nQueries, 1);
    EXPECT_TRUE(excluded.m_bSawQueryMode);
    EXPECT_EQ(excluded.m_nSizeParents, 0);
    EXPECT_EQ(counted.m_nSizeParents, 1);
    EXPECT_EQ(outside.m_nQueries, 1);
    EXPECT_EQ(outside.m_nSizeParents, 0);
    EXPECT_EQ(leftOver.m_nQueries, 0);
    // Worked: only the counted probe adds 20 to the total height and nothing adds width, so the
    // query rectangle is (0, 0, 0, 20).
    EXPECT_EQ(rcQuery, CRect(0, 0, 0, 20));
    CRect rcLeftOver;
    leftOver.GetWindowRect(&rcLeftOver);
    parent.ScreenToClient(&rcLeftOver);
    // Query mode moves nothing, so the left-over child keeps its place.
    EXPECT_EQ(rcLeftOver, CRect(5, 5, 15, 15));

    // The exclude bit counts in query mode only; a real layout moves the
    // left-over child into what the bars leave.
    CExtControlBar::RepositionBars(&parent, 0xE800, 0xE8FF, 0xE900, reposDefault, nullptr, nullptr, TRUE);
    EXPECT_EQ(excluded.m_nSizeParents, 1);
    leftOver.GetWindowRect(&rcLeftOver);
    parent.ScreenToClient(&rcLeftOver);
    // Worked: in a real layout both probes in range take 20 pixels, so the free area of the 300 by
    // 200 parent starts at 40 and the left-over child fills (0, 40, 300, 200).
    EXPECT_EQ(rcLeftOver, CRect(0, 40, 300, 200));
}

// Counts the status messages it is sent.
class CStatusFrame : public CFrameWnd
{
public:
    int m_nMessageStrings = 0;
    WPARAM m_nLastMessageString = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETMESSAGESTRING)
        {
            ++m_nMessageStrings;
            m_nLastMessageString = wParam;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    // Empty so that MFC does not delete the frame after its window is destroyed; the object lives
    // on the test's stack.
    void PostNcDestroy() override {}
};

TEST(ExtControlBarServices, ShowCommandStatusText)
{
    CStatusFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350)));
    CStatusBar status;
    // A single separator pane gives the status bar a pane 0 that receives the message text.
    static const UINT kIndicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(status.Create(&frame));
    ASSERT_TRUE(status.SetIndicators(kIndicators, 1));
    ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, frame.m_hWnd));
    CExtCmdItem* pCmd = LogCommand();
    ASSERT_NE(pCmd, nullptr);
    pCmd->m_sTipStatus = "Shows the log pane";

    // A command with a status tip is written straight into the status bar's first pane, with no
    // WM_SETMESSAGESTRING sent to the frame.
    CExtControlBar::ShowCommandStatusText(&frame, kIdLogCommand);
    EXPECT_STREQ(status.GetPaneText(0), "Shows the log pane");
    EXPECT_EQ(frame.m_nMessageStrings, 0);

    // The idle message id has no command item, so it is handed to the frame as WM_SETMESSAGESTRING
    // with the id in wParam.
    CExtControlBar::ShowCommandStatusText(&frame, AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(frame.m_nMessageStrings, 1);
    EXPECT_EQ(frame.m_nLastMessageString, static_cast<WPARAM>(AFX_IDS_IDLEMESSAGE));

    // Without direct status texts every id goes through the frame.
    CExtControlBar::g_bDirectStatusText = false;
    CExtControlBar::ShowCommandStatusText(&frame, kIdLogCommand);
    // The global is put back at once so later tests see direct status texts again.
    CExtControlBar::g_bDirectStatusText = true;
    EXPECT_EQ(frame.m_nMessageStrings, 2);
    g_CmdManager->DetachWindowFromProfile(frame.m_hWnd, true);
    frame.DestroyWindow();
    kxgui::PumpUntilIdle();
}

TEST_F(ExtControlBarObjectTest, ToggleAndCommandUiByBarId)
{
    CSizedBar bar;
    ASSERT_TRUE(CreateDockedBar(bar, m_frame, kIdBar1, AFX_IDW_DOCKBAR_TOP));
    Layout();
    // No bar in the frame has kIdBar2, so the toggle finds nothing to act on and returns false.
    EXPECT_FALSE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, kIdBar2, true));
    for (bool bAllowHide : {true, false})
        EXPECT_FALSE(CExtControlBar::ToggleFrameBarByCommand(nullptr, kIdBar1, bAllowHide)) << "no frame";
    EXPECT_TRUE(bar.IsWindowVisible());
    // With leave to hide, a toggle on a shown bar hides it.
    ASSERT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, kIdBar1, true));
    EXPECT_FALSE(bar.IsWindowVisible());
    // Without leave to hide, a toggle only ever shows. A pane that comes back
    // leaves the focus where it was; the command on a shown pane focuses it.
    m_frame.SetFocus();
    ASSERT_EQ(::GetFocus(), m_frame.m_hWnd);
    // On a hidden bar the toggle shows it and leaves the focus on the frame.
    ASSERT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, kIdBar1, false));
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), m_frame.m_hWnd);
    // On a bar that is already shown the toggle keeps it shown and moves the focus into it.
    ASSERT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, kIdBar1, false));
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), bar.m_hWnd);
}

TEST_F(ExtControlBarObjectTest, EnsureVisibleShowsAHiddenBarUnlessItIsHiddenForAWhile)
{
    CSizedBar bar, dialogBar;
    CWnd host;
    CreateDockedAndHostedBars(bar, host, dialogBar, WS_CHILD);
    struct Case
    {
        bool bShown;
        UINT nStateFlags;
        bool bExpected;
    } cases[] = {
        {true, 0, true},
        {false, 0, true}, // shown through the bar's command
        {false, CControlBar::tempHide, false},
    };
    for (const Case& c : cases)
    {
        // ShowControlBar sets the visibility for the case, and tempHide is then added on top of it
        // for the last case.
        m_frame.ShowControlBar(&bar, c.bShown, FALSE);
        bar.m_nStateFlags |= c.nStateFlags;
        Layout();
        // EnsureVisible shows a bar hidden in the ordinary way, but not one marked as hidden for a
        // while.
        EXPECT_EQ(bar.EnsureVisible(), c.bExpected) << c.bShown << " " << c.nStateFlags;
        EXPECT_EQ(bar.IsWindowVisible() != FALSE, c.bExpected);
        // The flag is cleared again so the next case starts with clean state flags.
        bar.m_nStateFlags &= ~c.nStateFlags;
    }
    // a bar in a dialog only answers
    EXPECT_FALSE(dialogBar.EnsureVisible());
    EXPECT_FALSE(dialogBar.IsWindowVisible());
    dialogBar.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialogBar.EnsureVisible());
}

TEST_F(ExtControlBarObjectTest, MoveFocusToFrameLeavesAFocusInTheActiveWindow)
{
    CSizedBar bar, dialogBar;
    CWnd host;
    CreateDockedAndHostedBars(bar, host, dialogBar, WS_CHILD | WS_VISIBLE);
    kxgui::Activate(m_frame.m_hWnd);
    // The focus is already inside the bar, so MoveFocusToFrame leaves it there.
    bar.SetFocus();
    bar.MoveFocusToFrame();
    EXPECT_EQ(::GetFocus(), bar.m_hWnd);

    ::SetFocus(nullptr);
    // With no focus anywhere the docked bar puts the focus on its frame.
    bar.MoveFocusToFrame();
    EXPECT_EQ(::GetFocus(), m_frame.m_hWnd);
    ::SetFocus(nullptr);
    // A hosted bar has no docking frame, so the focus goes to its parent window instead.
    dialogBar.MoveFocusToFrame();
    EXPECT_EQ(::GetFocus(), host.m_hWnd);
}

TEST_F(ExtControlBarObjectTest, DumpDockLayoutGivesRowsAndTheFrameRecordsPopupMenus)
{
    CSizedBar first, second, third;
    ASSERT_TRUE(CreateDockedBar(first, m_frame, kIdBar1, AFX_IDW_DOCKBAR_TOP));
    Layout();
    CRect rcFirst;
    first.GetWindowRect(&rcFirst);
    // The second bar's rectangle starts 10 pixels right of the first and is 160 wide, the size of
    // a horizontal CSizedBar, so it lands in the first bar's row.
    const CRect rcBeside(rcFirst.right + 10, rcFirst.top, rcFirst.right + 170, rcFirst.bottom);
    ASSERT_TRUE(CreateDockedBar(second, m_frame, kIdBar2, AFX_IDW_DOCKBAR_TOP, &rcBeside));
    // With no rectangle the third bar opens a new row below.
    ASSERT_TRUE(CreateDockedBar(third, m_frame, kIdBar3, AFX_IDW_DOCKBAR_TOP));
    Layout();
    // Worked: 59419 to 59422 are the framework's top, left, right and bottom dock bar ids (0xE81B
    // to 0xE81E); the first row holds kIdBar1 and kIdBar2 and the second row kIdBar3.
    EXPECT_EQ(DumpDockLayout(&m_frame), "top 59419 circle 0 CExtDockOuterBar\n"
                                        "  row 59432 59433\n"
                                        "  row 59434\n"
                                        "bottom 59422 circle 0 CExtDockOuterBar\n"
                                        "left 59420 circle 0 CExtDockOuterBar\n"
                                        "right 59421 circle 0 CExtDockOuterBar\n");

    // A point of (-1, -1) is replaced by the cursor position, which the next check compares on x.
    CExtControlBar::POPUP_MENU_EVENT_DATA data(2, nullptr, &second, CPoint(-1, -1), WM_NCRBUTTONDOWN);
    POINT ptCursor;
    ::GetCursorPos(&ptCursor);
    EXPECT_EQ(data.m_ptScreen.x, ptCursor.x);
    EXPECT_TRUE(data.IsBarsListMenu());
    // The event reaches the bar's frame, which records its type, source window and source message.
    EXPECT_TRUE(data.NotifyTarget(false));
    EXPECT_EQ(data.m_pTargetFrame, &m_frame);
    ASSERT_EQ(m_frame.m_arrPopupMenuEvents.size(), 1u);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nEventType, 2);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].hWndSource, second.m_hWnd);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nSourceMessage, static_cast<UINT>(WM_NCRBUTTONDOWN));

    // The content-pane host frame leaves the tool bar chevron menu alone.
    m_frame.m_kind = CTestDockFrame::Kind::BarHostFrame;
    CExtControlBar::POPUP_MENU_EVENT_DATA chevron(12, nullptr, &second, CPoint(10, 10), WM_LBUTTONDOWN);
    EXPECT_FALSE(chevron.IsBarsListMenu());
    // NotifyTarget still delivers the event and the frame records it, with the post flag set, but
    // the call returns false.
    EXPECT_FALSE(chevron.NotifyTarget(true));
    ASSERT_EQ(m_frame.m_arrPopupMenuEvents.size(), 2u);
    EXPECT_TRUE(m_frame.m_arrPopupMenuEvents[1].bPostNotification);
}

// A top-level window that is no frame and counts the popup-menu events.
class CMenuEventHost : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answering 0 makes NotifyTarget return false, as the test below expects.
        if (message == CExtControlBar::g_nMsgConstructPopupMenu)
        {
            ++m_nEvents;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_nEvents = 0;
};

TEST(ExtControlBarCreate, APopupEventOfABarOutsideAnyFrameGoesToItsParentAndNamesNoFrame)
{
    CMenuEventHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "not a frame", WS_POPUP | WS_VISIBLE, CRect(60, 60, 360, 260),
                              nullptr, 0));
    CExtControlBar bar;
    ASSERT_TRUE(bar.Create("hosted", &host, kIdBar1, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    CExtControlBar::POPUP_MENU_EVENT_DATA data(1, nullptr, &bar, CPoint(5, 5), WM_RBUTTONUP);
    // The bar's parent is told about the event even though it is no frame, and the event names no
    // target frame.
    EXPECT_FALSE(data.NotifyTarget(false));
    EXPECT_EQ(host.m_nEvents, 1);
    EXPECT_EQ(data.m_pTargetFrame, nullptr) << "the parent is told, but it is no frame";
    bar.DestroyWindow();
    host.DestroyWindow();
}

// Counts the events handled by ForeignHostProc, reset before use.
int g_nForeignMenuEvents = 0;

// A window the framework does not wrap that handles the popup-menu events.
LRESULT CALLBACK ForeignHostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CExtControlBar::g_nMsgConstructPopupMenu)
    {
        ++g_nForeignMenuEvents;
        // Returning 1 here pairs with NotifyTarget returning true in the test below, whereas the
        // host that answers 0 gets false.
        return 1;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

TEST(ExtControlBarCreate, APopupEventOfABarInAWindowTheFrameworkDoesNotWrapGoesToThatWindow)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ForeignHostProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "KxForeignMenuHost";
    ::RegisterClassA(&wc);
    const HWND hHost = ::CreateWindowExA(0, wc.lpszClassName, "foreign", WS_POPUP | WS_VISIBLE, 60, 60, 300, 200,
                                         nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hHost, nullptr);
    // The host has no permanent window object; FromHandle below gives the bar only a temporary
    // wrapper as its parent.
    ASSERT_EQ(CWnd::FromHandlePermanent(hHost), nullptr);
    g_nForeignMenuEvents = 0;
    {
        CExtControlBar bar;
        ASSERT_TRUE(bar.Create("hosted", CWnd::FromHandle(hHost), kIdBar1, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        CExtControlBar::POPUP_MENU_EVENT_DATA data(1, nullptr, &bar, CPoint(5, 5), WM_RBUTTONUP);
        EXPECT_TRUE(data.NotifyTarget(false));
        EXPECT_EQ(g_nForeignMenuEvents, 1);
        EXPECT_EQ(data.m_pTargetFrame, nullptr);
        bar.DestroyWindow();
    }
    ::DestroyWindow(hHost);
}

TEST_F(ExtControlBarObjectTest, MainFrameCommandsSetTheDockingStyle)
{
    const struct
    {
        UINT nID;
        int nStyle;
    } cases[] = {{32802, 1}, {32801, 0}, {32800, -1}};
    for (const auto& c : cases)
    {
        // Each command id sets the process-wide docking style to the value in the case; TearDown
        // puts -1 back.
        m_frame.SendMessage(WM_COMMAND, c.nID);
        EXPECT_EQ(CExtControlBar::g_nDockingStyle, c.nStyle) << c.nID;
    }
}

TEST(ExtControlBarSkeletons, ToolAndMenuBarAnswerWhatDockingAsks)
{
    CExtToolControlBar tool;
    // A fresh tool bar object, with no window, already answers the questions docking asks of it.
    EXPECT_TRUE(tool.IsFixedMode());
    EXPECT_FALSE(tool.m_bCaptionAlwaysAtTop);
    EXPECT_FALSE(tool.m_bChildFillsClient);
    EXPECT_EQ(tool.GetCaptionHeight(), 10);
    EXPECT_TRUE(tool.IsMarkerDockingStyle());
    EXPECT_FALSE(tool.IsPaneDocking());
    EXPECT_EQ(tool.GetDefaultButtonSize(), CSize(23, 22));
    EXPECT_NE(CExtToolControlBar::g_nMsgContinueTrackMenu, 0u);
    CExtMenuControlBar menu;
    // The menu bar takes a row for itself while the tool bar does not.
    EXPECT_TRUE(menu.OccupiesWholeRow());
    EXPECT_FALSE(tool.OccupiesWholeRow());
}

TEST_F(ExtControlBarObjectTest, BarsPaintTheThemesFace)
{
    const struct
    {
        const char* pszName;
        // Each theme gives a factory so that every installed paint manager is a new object.
        CExtPaintManager* (*make)();
    } themes[] = {{"classic", [] { return new CExtPaintManager; }},
                  {"xp", []() -> CExtPaintManager* { return new CExtPaintManagerXP; }}};
    CSizedBar top, bottom, left, right, dialogBar;
    ASSERT_TRUE(CreateDockedBar(top, m_frame, kIdBar1, AFX_IDW_DOCKBAR_TOP));
    ASSERT_TRUE(CreateDockedBar(bottom, m_frame, kIdBar2, AFX_IDW_DOCKBAR_BOTTOM));
    ASSERT_TRUE(CreateDockedBar(left, m_frame, kIdBar3, AFX_IDW_DOCKBAR_LEFT));
    ASSERT_TRUE(CreateDockedBar(right, m_frame, kIdBar4, AFX_IDW_DOCKBAR_RIGHT));
    CWnd host;
    ASSERT_TRUE(CreateHost(host, &m_frame, CRect(200, 150, 440, 330)));
    ASSERT_TRUE(dialogBar.Create("dialog bar", &host, kIdDialogBar, WS_CHILD | WS_VISIBLE));
    // The dialog bar is sized by hand since its host does no layout.
    dialogBar.MoveWindow(20, 20, 200, 140);
    for (const auto& theme : themes)
    {
        // Installing a theme before Layout() and a full redraw makes the capture show that theme's
        // painting.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(theme.make()));
        Layout();
        m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_frame.m_hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        // The capture is kept as a file for inspection; the pixel checks below do not read it.
        kxgui::SaveArtifact(shot, std::string("docking_bars_") + theme.pszName + ".png");
        // Only the top, left and dialog bars are sampled; the bottom and right bars are docked but
        // their pixels are not checked.
        for (CWnd* pBar : {static_cast<CWnd*>(&top), static_cast<CWnd*>(&left), static_cast<CWnd*>(&dialogBar)})
        {
            // The expected colour is asked for each bar, so the check holds for whatever face
            // colour the theme chooses.
            const COLORREF clrFace = g_PaintManager->GetColor(CExtPaintManager::TC_FACE_NORMAL, pBar, 0);
            CRect rc;
            pBar->GetClientRect(&rc);
            ASSERT_FALSE(rc.IsRectEmpty()) << theme.pszName;
            CPoint pt = rc.CenterPoint();
            // The bar's centre is taken to screen coordinates and then into the frame's client
            // area, which is how the capture is indexed.
            pBar->ClientToScreen(&pt);
            m_frame.ScreenToClient(&pt);
            EXPECT_EQ(shot.At(pt.x, pt.y), clrFace) << theme.pszName << " bar " << pBar->GetDlgCtrlID();
        }
    }
}

// Notes the position changes it is asked for.
class CFrameChangeProbe : public CSizedBar
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Each requested position change is noted before the bar handles it.
        if (message == WM_WINDOWPOSCHANGING)
            m_flags.push_back(reinterpret_cast<const WINDOWPOS*>(lParam)->flags);
        return CSizedBar::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> m_flags;
};

TEST_F(ExtControlBarObjectTest, RecalcNcFrameChangesOnlyTheFrameOfAVisibleBar)
{
    CFrameChangeProbe bar;
    ASSERT_TRUE(CreateDockedBar(bar, m_frame, kIdBar1, AFX_IDW_DOCKBAR_TOP));
    Layout();
    ASSERT_TRUE(bar.IsVisible());
    bar.m_flags.clear();
    // A visible bar asks for exactly one position change, marked as a frame change that keeps its
    // size, place and z-order.
    bar.RecalcNcFrame();
    ASSERT_EQ(bar.m_flags.size(), 1u);
    const UINT nAsked = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
    EXPECT_EQ(bar.m_flags[0] & nAsked, static_cast<UINT>(0x227));

    m_frame.ShowControlBar(&bar, FALSE, FALSE);
    Layout();
    bar.m_flags.clear();
    // After the bar is hidden, RecalcNcFrame asks for no position change at all.
    bar.RecalcNcFrame();
    EXPECT_TRUE(bar.m_flags.empty()) << "a hidden bar keeps its frame";
}

} // namespace
