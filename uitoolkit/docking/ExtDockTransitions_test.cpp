// Moving panes between places: floating in the toolkit's floating frame,
// docking beside a pane (a container), a container dissolving when one pane
// is left, toggling, and tabbing into a tabbed container.
#include "framework/core/CException.h"
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

namespace dock_transitions_test
{

// Base control ID for the panes: the fixture's three take kIdPane, kIdPane + 1 and kIdPane + 2,
// and single tests add 10 or 11 for panes of their own.
const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 60;

// A pane whose floating frame cannot be made.
class CNoFloatPane : public CExtControlBar
{
public:
    // When set, CreateFloatingFrame throws a resource exception instead of building a frame, so
    // tests can check that FloatAt answers false and the pane stays where it was.
    bool m_bFailFloating = false;
    // Throws through AfxThrowResourceException while m_bFailFloating is set, and otherwise makes
    // the base class's floating frame.
    CExtMiniDockFrameWnd* CreateFloatingFrame(DWORD dwBarStyle) override
    {
        if (m_bFailFloating)
            AfxThrowResourceException();
        return CExtControlBar::CreateFloatingFrame(dwBarStyle);
    }
};

// Empty subclass whose only use is to be told apart by dynamic_cast, showing whether a container
// came from the frame or from the toolkit's default.
class CAppContainer : public CExtDynControlBar
{
};

// Tabbed counterpart of CAppContainer, told apart the same way by dynamic_cast.
class CAppTabbedContainer : public CExtDynTabControlBar
{
};

// Supplies its own container class when asked to.
class CContainerFrame : public CTestDockFrame
{
public:
    CContainerFrame() : CTestDockFrame(Kind::PlainFrame) {}
    // While false, the out pointer in the request is left untouched, so the toolkit builds its own
    // container class.
    bool m_bSupplyContainer = false;
    // Counts only requests for a plain container; requests for a tabbed container are not counted.
    int m_nContainerRequests = 0;

protected:
    // Both registered messages carry in wParam the address of a pointer slot; a new object of the
    // application's class is written there only while m_bSupplyContainer is set. Both return 0,
    // and every other message goes to the base frame.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CExtControlBar::g_nMsgCreateDynBar)
        {
            ++m_nContainerRequests;
            if (m_bSupplyContainer)
                *reinterpret_cast<CExtDynControlBar**>(wParam) = new CAppContainer;
            return 0;
        }
        if (message == CExtControlBar::g_nMsgCreateTabbedBar)
        {
            if (m_bSupplyContainer)
                *reinterpret_cast<CExtDynTabControlBar**>(wParam) = new CAppTabbedContainer;
            return 0;
        }
        return CTestDockFrame::WindowProc(message, wParam, lParam);
    }
};

// Records the floating-position notices sent to any window of the thread.
struct FloatPosRecord
{
    HWND hWnd;
    WPARAM wParam;
    // Copied out of the RECT that the message's lParam points to, since that memory is only valid
    // during the send.
    CRect rc;
};
// Global because a hook procedure gets no context pointer; a test clears it just before the call
// it wants to observe.
std::vector<FloatPosRecord> g_floatPosNotices;

// WH_CALLWNDPROC hook: lParam points to a CWPSTRUCT for each message sent to a window of the
// thread. Only HC_ACTION calls for g_nMsgCustomFloatPos are recorded, and every call is passed on
// through CallNextHookEx.
LRESULT CALLBACK RecordFloatPos(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->message == CExtPopupMenuWnd::g_nMsgCustomFloatPos)
        g_floatPosNotices.push_back({pMsg->hwnd, pMsg->wParam, *reinterpret_cast<const RECT*>(pMsg->lParam)});
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Window rectangle in screen coordinates, returned by value so it can be compared inline.
CRect WindowRect(const CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

class ExtDockTransitionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sets the toolkit's global docking style to 0 for every test; TearDown puts it back to
        // -1.
        CExtControlBar::g_nDockingStyle = 0;
        // A client area of 400 pixels across, so that a pane alone in a top
        // row is 400 wide.
        CRect rc(0, 0, 400, 500);
        ::AdjustWindowRectEx(&rc, WS_OVERLAPPEDWINDOW, FALSE, 0);
        // AdjustWindowRectEx grows the client rectangle outward, giving a negative left and top;
        // with a left of -8, for example, the offset is 20 - (-8) = 28, which puts the outer
        // corner at (20, 20).
        rc.OffsetRect(20 - rc.left, 20 - rc.top);
        ASSERT_TRUE(m_frame.CreateTestFrame(rc));
        kxgui::Activate(m_frame.m_hWnd);
        // Docking must be enabled on the frame before any pane calls EnableDocking or is docked.
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        // All three panes get the same sizes, but only pane 0 is docked here; panes 1 and 2 stay
        // where Create leaves them until a test places them.
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(
                m_panes[i].Create("Pane", &m_frame, kIdPane + i, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
            m_panes[i].EnableDocking(CBRS_ALIGN_ANY);
            // 400 by 300 in a horizontal row; the splitting test checks that pane 0 comes out at
            // exactly this size.
            m_panes[i].m_sizeDockedH = CSize(400, 300);
            m_panes[i].m_sizeDockedV = CSize(150, 300);
            m_panes[i].m_sizeFloated = CSize(220, 160);
        }
        // Pane 0 goes into circle 1 of the top side, where most tests expect to find it.
        Circle(AFX_IDW_DOCKBAR_TOP)->DockControlBar(&m_panes[0], nullptr);
        Layout();
    }
    void TearDown() override
    {
        CExtControlBar::g_nDockingStyle = -1;
        // Destroying the frame takes the pane windows with it; pumping afterwards lets the
        // destruction messages run before the next test makes a new frame.
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // Casts the frame's dock bar for the side to CExtDockBar, which EnableFrameDocking is expected
    // to have installed, and returns its dock bar for the given circle, 1 by default.
    CExtDockBar* Circle(UINT nSide, UINT nCircle = 1)
    {
        return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide))->GetCircleDockBar(nCircle);
    }
    void Layout()
    {
        // RecalcLayout alone can leave repositioning queued; pumping until idle lets it finish
        // before rectangles are read.
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // Null while the pane is docked in the main frame, because its parent frame is then not a
    // CExtMiniDockFrameWnd.
    static CExtMiniDockFrameWnd* FloatingFrameOf(CExtControlBar& pane)
    {
        CFrameWnd* pFrame = pane.GetParentFrame();
        return pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd))
                   ? static_cast<CExtMiniDockFrameWnd*>(pFrame)
                   : nullptr;
    }

    // Declared before m_panes, so the pane objects are destroyed first when the fixture ends.
    CContainerFrame m_frame;
    CNoFloatPane m_panes[3];
};

TEST_F(ExtDockTransitionsTest, FloatingUsesTheToolkitFrameAndMovesItTheNextTime)
{
    CNoFloatPane& pane = m_panes[0];
    ASSERT_TRUE(pane.FloatAt(300, 200, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    CExtMiniDockFrameWnd* pFloat = FloatingFrameOf(pane);
    ASSERT_NE(pFloat, nullptr);
    EXPECT_TRUE(pFloat->m_pWndDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)));
    EXPECT_EQ(WindowRect(pFloat).TopLeft(), CPoint(300, 200));
    EXPECT_TRUE(pane.IsFloating());
    EXPECT_TRUE(pFloat->IsWindowVisible());
    EXPECT_EQ(pFloat->GetFloatingExtBar(), &pane);
    EXPECT_EQ(CExtControlBar::GetBarBeingFloated(), nullptr);

    // The hook is thread-local and installed only around the second FloatAt, so the notices
    // counted are only those of the move.
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordFloatPos, nullptr, ::GetCurrentThreadId());
    g_floatPosNotices.clear();
    // Taken before the move: the notice is expected to carry the pane's unchanged size at the new
    // corner, that is (360, 240) plus the pane's width and height.
    const CRect rcPane = WindowRect(&pane);
    const bool bMoved = pane.FloatAt(360, 240, CBRS_ALIGN_TOP);
    ::UnhookWindowsHookEx(hHook);
    EXPECT_TRUE(bMoved);
    EXPECT_EQ(FloatingFrameOf(pane), pFloat);
    EXPECT_EQ(WindowRect(pFloat).TopLeft(), CPoint(360, 240));
    EXPECT_EQ(pane.m_ptFloatPos, CPoint(360, 240));
    // Moving an already floating pane reuses its frame, and exactly one notice goes to it, with
    // the frame's own HWND as wParam.
    ASSERT_EQ(g_floatPosNotices.size(), 1u);
    EXPECT_EQ(g_floatPosNotices[0].hWnd, pFloat->m_hWnd);
    EXPECT_EQ(g_floatPosNotices[0].wParam, reinterpret_cast<WPARAM>(pFloat->m_hWnd));
    EXPECT_EQ(g_floatPosNotices[0].rc, CRect(360, 240, 360 + rcPane.Width(), 240 + rcPane.Height()));
}

TEST_F(ExtDockTransitionsTest, AFloatingFrameThatCannotBeMadeLeavesThePaneDocked)
{
    CNoFloatPane& pane = m_panes[0];
    pane.m_bFailFloating = true;
    // Saved so that the failed float can be checked to leave the pane in this dock bar.
    CDockBar* pDockBar = pane.m_pDockBar;
    EXPECT_FALSE(pane.FloatAt(300, 200, CBRS_ALIGN_TOP));
    EXPECT_EQ(pane.m_pDockBar, pDockBar);
    EXPECT_FALSE(pane.IsFloating());
    // No bar may be left marked as being floated after the exception.
    EXPECT_EQ(CExtControlBar::GetBarBeingFloated(), nullptr);
    // On a docked pane ToggleDocking floats it; with the failure flag still set, this path must
    // also leave the pane in its dock bar.
    pane.ToggleDocking();
    EXPECT_EQ(pane.m_pDockBar, pDockBar);
}

// Checked at compile time: a change to the parameter or return types of InsertBarBeside breaks the
// build here.
static_assert(
    std::is_same_v<decltype(&CExtControlBar::InsertBarBeside), BOOL (CExtControlBar::*)(CExtControlBar*, UINT, int)>,
    "a pane that overrides the insertion beside it answers BOOL");

TEST_F(ExtDockTransitionsTest, DockingBesideBuildsAContainerThatSplitsTheTarget)
{
    CNoFloatPane& target = m_panes[0];
    ASSERT_EQ(WindowRect(&target).Size(), CSize(400, 300));
    const CRect rcTarget = WindowRect(&target);
    CExtDockBar* pDockBar = Circle(AFX_IDW_DOCKBAR_TOP);
    // The container is expected in this same slot of the outer dock bar, replacing the target.
    const int nSlot = pDockBar->FindBar(&target);
    // With the frame not supplying a class, the toolkit's own container is used, though the frame
    // is still asked once.
    ASSERT_TRUE(m_panes[1].DockBeside(50, &target, AFX_IDW_DOCKBAR_TOP, true));
    kxgui::PumpUntilIdle();

    auto* pSlot = static_cast<CControlBar*>(pDockBar->m_arrBars[nSlot]);
    ASSERT_TRUE(pSlot->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    auto* pContainer = static_cast<CExtDynControlBar*>(pSlot);
    EXPECT_EQ(dynamic_cast<CAppContainer*>(pSlot), nullptr);
    EXPECT_EQ(WindowRect(pContainer), rcTarget);
    EXPECT_EQ(target.m_pDockBar, pContainer->m_pNestedDockBar);
    EXPECT_EQ(m_panes[1].m_pDockBar, pContainer->m_pNestedDockBar);
    // The halves share the container's client area, above its row splitter.
    CRect rcInside;
    pContainer->m_pNestedDockBar->GetWindowRect(&rcInside);
    // With side AFX_IDW_DOCKBAR_TOP and 50 percent, pane 1 takes the upper half. Integer division
    // gives the odd pixel to the target: a 301-pixel height gives 150 above and 151 below.
    const int nHalf = rcInside.Height() / 2;
    EXPECT_EQ(rcInside.TopLeft(), rcTarget.TopLeft());
    EXPECT_EQ(WindowRect(&m_panes[1]), CRect(rcInside.left, rcInside.top, rcInside.right, rcInside.top + nHalf));
    EXPECT_EQ(WindowRect(&target), CRect(rcInside.left, rcInside.top + nHalf, rcInside.right, rcInside.bottom));
    EXPECT_EQ(m_frame.m_nContainerRequests, 1);
    // Frame-wide walks never meet the nested dock bar.
    EXPECT_EQ(m_frame.m_listControlBars.Find(pContainer->m_pNestedDockBar), nullptr);
    EXPECT_EQ(pContainer->GetMinimalSize(), pContainer->CalcContainerMinSize());
}

TEST_F(ExtDockTransitionsTest, AFrameMaySupplyItsOwnContainer)
{
    m_frame.m_bSupplyContainer = true;
    // Docking on the left side, with the frame now answering the request with CAppContainer.
    ASSERT_TRUE(m_panes[1].DockBeside(50, &m_panes[0], AFX_IDW_DOCKBAR_LEFT, true));
    CExtDockBar* pDockBar = Circle(AFX_IDW_DOCKBAR_TOP);
    // The container is looked up at index 0 of the top circle, where pane 0 stood alone.
    auto* pContainer = static_cast<CControlBar*>(pDockBar->GetDockedControlBar(0));
    ASSERT_NE(pContainer, nullptr);
    EXPECT_NE(dynamic_cast<CAppContainer*>(pContainer), nullptr);
    // Beside on the left: the new pane gets the left half.
    EXPECT_LT(WindowRect(&m_panes[1]).left, WindowRect(&m_panes[0]).left);
}

TEST_F(ExtDockTransitionsTest, AContainerLeftWithOnePaneDissolvesIntoIt)
{
    CNoFloatPane& target = m_panes[0];
    ASSERT_TRUE(m_panes[1].DockBeside(50, &target, AFX_IDW_DOCKBAR_TOP, true));
    Layout();
    CExtDockBar* pDockBar = Circle(AFX_IDW_DOCKBAR_TOP);
    auto* pContainer = static_cast<CControlBar*>(pDockBar->GetDockedControlBar(0));
    ASSERT_TRUE(pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    // The container's rectangle and HWND are kept to check, after the dissolve, that the window is
    // gone and that the target inherits its place.
    const CRect rcContainer = WindowRect(pContainer);
    const HWND hContainer = pContainer->m_hWnd;

    ASSERT_TRUE(m_panes[1].FloatAt(500, 300, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hContainer));
    EXPECT_EQ(target.m_pDockBar, pDockBar);
    EXPECT_EQ(pDockBar->GetDockedControlBar(0), &target);
    // The target's stored horizontal size takes the container's size, so the next layout gives it
    // the container's rectangle.
    EXPECT_EQ(target.m_sizeDockedH, rcContainer.Size());
    Layout();
    EXPECT_EQ(WindowRect(&target), rcContainer);
    EXPECT_TRUE(m_panes[1].IsFloating());
}

TEST_F(ExtDockTransitionsTest, AContainersNestedDockBarLeavesTheFrameListAtItsFirstSizing)
{
    ASSERT_TRUE(m_panes[1].DockBeside(50, &m_panes[0], AFX_IDW_DOCKBAR_TOP, true));
    Layout();
    auto* pNested = static_cast<CExtDockDynBar*>(m_panes[0].m_pDockBar);
    ASSERT_TRUE(pNested->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)));
    // Checked only after Layout: the nested dock bar leaves the frame's list at its first sizing,
    // not when it is made.
    EXPECT_TRUE(pNested->m_bRemovedFromFrameList);
    EXPECT_EQ(m_frame.m_listControlBars.Find(pNested), nullptr);
    EXPECT_NE(m_frame.m_listControlBars.Find(pNested->GetParent()), nullptr) << "the container stays listed";
}

TEST_F(ExtDockTransitionsTest, APaneLeftAloneInAFloatingContainerFloatsInItsPlace)
{
    // The target floats first, so the container built beside it is itself floating.
    ASSERT_TRUE(m_panes[0].FloatAt(300, 300, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(m_panes[1].DockBeside(50, &m_panes[0], AFX_IDW_DOCKBAR_TOP, true));
    kxgui::PumpUntilIdle();
    CWnd* pContainer = m_panes[0].m_pDockBar->GetParent();
    ASSERT_TRUE(pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    ASSERT_TRUE(static_cast<CControlBar*>(pContainer)->IsFloating());
    const HWND hContainer = pContainer->m_hWnd;

    ASSERT_TRUE(m_panes[1].FloatAt(100, 100, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hContainer));
    ASSERT_NE(m_panes[0].m_pDockBar, nullptr);
    // The remaining pane must be docked into a floating dock bar, not left without one.
    EXPECT_TRUE(m_panes[0].m_pDockBar->m_bFloating);
    // its style says so too, as for any bar docked into a floating dock bar,
    // so that it keeps the floating layout of its frame
    EXPECT_NE(m_panes[0].m_dwStyle & CBRS_FLOATING, 0u);
}

TEST_F(ExtDockTransitionsTest, ToggleDockingFloatsADockedPaneAtItsStoredPlaceOnly)
{
    CNoFloatPane& pane = m_panes[0];
    // ToggleDocking floats a docked pane at m_ptFloatPos.
    pane.m_ptFloatPos = CPoint(340, 260);
    pane.ToggleDocking();
    kxgui::PumpUntilIdle();
    CExtMiniDockFrameWnd* pFloat = FloatingFrameOf(pane);
    ASSERT_NE(pFloat, nullptr);
    EXPECT_EQ(WindowRect(pFloat).TopLeft(), CPoint(340, 260));
    // A second toggle is expected to leave the pane in the same floating frame at the same place.
    pane.ToggleDocking();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(FloatingFrameOf(pane), pFloat);
    EXPECT_EQ(WindowRect(pFloat).TopLeft(), CPoint(340, 260));
}

TEST_F(ExtDockTransitionsTest, TabbingMakesATabbedContainerOfTheFramesClassWithTheTargetFirst)
{
    m_frame.m_bSupplyContainer = true;
    const CRect rcTarget = WindowRect(&m_panes[0]);
    // Called on the target with the pane to add; the frame is supplying containers, so the tabbed
    // container must be CAppTabbedContainer, sit in the target's slot with its rectangle, and hold
    // the target as page 0, selected.
    ASSERT_TRUE(m_panes[0].TabInto(&m_panes[1], 0, nullptr, true));
    Layout();
    CControlBar* pSlot = Circle(AFX_IDW_DOCKBAR_TOP)->GetDockedControlBar(0);
    ASSERT_NE(dynamic_cast<CAppTabbedContainer*>(pSlot), nullptr);
    auto* pTabbed = static_cast<CExtDynTabControlBar*>(pSlot);
    EXPECT_EQ(WindowRect(pTabbed), rcTarget);
    CExtDynTabWnd& tabs = pTabbed->m_wndTabs;
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetBarAt(0, true), &m_panes[0]);
    EXPECT_EQ(tabs.GetBarAt(1, true), &m_panes[1]);
    EXPECT_EQ(tabs.GetSelectedIndex(), 0);
    // Onto a page: the container takes the bar at the index and selects it.
    ASSERT_TRUE(m_panes[1].TabInto(&m_panes[2], 1, nullptr, true));
    Layout();
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetBarAt(1, true), &m_panes[2]);
    EXPECT_EQ(tabs.GetSelectedIndex(), 1);
    EXPECT_EQ(pTabbed->GetSelectedPage(), &m_panes[2]);
    // A container never becomes a page of its own page.
    EXPECT_FALSE(m_panes[1].TabInto(pTabbed, 0, nullptr, true));
}

TEST_F(ExtDockTransitionsTest, AFloatingFrameThatCannotBeMadeLeavesAPageInItsContainer)
{
    ASSERT_TRUE(m_panes[0].TabInto(&m_panes[1], 0, nullptr, true));
    Layout();
    // The page's tabbed container is taken from the page itself; it must exist for the float test
    // to mean anything.
    CExtDynTabControlBar* pTabbed = m_panes[1].GetTabbedContainer();
    ASSERT_NE(pTabbed, nullptr);
    CDockBar* pDockBar = m_panes[1].m_pDockBar;
    m_panes[1].m_bFailFloating = true;
    // The failed float must leave the page in its dock bar and in the container, which still has
    // two items.
    EXPECT_FALSE(m_panes[1].FloatAt(300, 200, CBRS_ALIGN_TOP));
    EXPECT_EQ(m_panes[1].m_pDockBar, pDockBar);
    EXPECT_EQ(pTabbed->m_wndTabs.GetItemCount(), 2);
    EXPECT_GE(pTabbed->m_wndTabs.FindBarItem(&m_panes[1]), 0);
    EXPECT_EQ(CExtControlBar::GetBarBeingFloated(), nullptr);
}

TEST_F(ExtDockTransitionsTest, APaneDockedBesideATabbedPageGoesBesideItsContainer)
{
    ASSERT_TRUE(m_panes[0].TabInto(&m_panes[1], 0, nullptr, true));
    Layout();
    CExtDynTabControlBar* pTabbed = m_panes[1].GetTabbedContainer();
    ASSERT_NE(pTabbed, nullptr);
    // Beside the page itself, and placed by position next to it: both go to
    // the container, which keeps its two pages.
    const std::function<bool()> kDockings[] = {
        [&] { return m_panes[2].DockBeside(50, &m_panes[1], AFX_IDW_DOCKBAR_LEFT, true); },
        [&] { return m_panes[1].DockBesideByPosition(&m_panes[2], true, true, nullptr, true); }};
    // Each case ends by floating pane 2 away, so both start from the same layout.
    for (const auto& dock : kDockings)
    {
        ASSERT_TRUE(dock());
        Layout();
        EXPECT_EQ(pTabbed->m_wndTabs.GetItemCount(), 2);
        EXPECT_GE(pTabbed->m_wndTabs.FindBarItem(&m_panes[1]), 0);
        EXPECT_EQ(m_panes[2].GetTabbedContainer(), nullptr);
        EXPECT_FALSE(::IsChild(pTabbed->m_hWnd, m_panes[2].m_hWnd));
        // The container's dock bar is expected to be a nested CExtDockDynBar, that of the new
        // container beside it, which pane 2 shares.
        ASSERT_TRUE(pTabbed->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)));
        EXPECT_EQ(m_panes[2].m_pDockBar, pTabbed->m_pDockBar);
        // Left of the container, each with half of its place.
        EXPECT_LT(WindowRect(&m_panes[2]).left, WindowRect(pTabbed).left);
        // Out again: the container takes its place back for the next case.
        ASSERT_TRUE(m_panes[2].FloatAt(500, 300, CBRS_ALIGN_TOP));
        Layout();
        // Floating pane 2 dissolves that outer container, so the tabbed container is back alone at
        // index 0.
        ASSERT_EQ(Circle(AFX_IDW_DOCKBAR_TOP)->GetDockedControlBar(0), pTabbed);
    }
}

TEST_F(ExtDockTransitionsTest, BesideAPaneOfItsOwnDockBarBothPanesGoIntoTheContainer)
{
    CExtDockBar* pDockBar = Circle(AFX_IDW_DOCKBAR_TOP);
    // Pane 1 joins pane 0's own dock bar before being docked beside it.
    pDockBar->DockControlBar(&m_panes[1], nullptr);
    Layout();
    ASSERT_EQ(m_panes[1].m_pDockBar, pDockBar);
    // The container is expected in pane 0's slot once pane 1 has left its own slot.
    const int nSlot = pDockBar->FindBar(&m_panes[0]);
    ASSERT_TRUE(m_panes[1].DockBeside(50, &m_panes[0], AFX_IDW_DOCKBAR_LEFT, true));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(::IsWindow(m_panes[0].m_hWnd));
    ASSERT_TRUE(::IsWindow(m_panes[1].m_hWnd));
    auto* pSlot = static_cast<CControlBar*>(pDockBar->m_arrBars[nSlot]);
    ASSERT_TRUE(pSlot->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    CExtDockDynBar* pNested = static_cast<CExtDynControlBar*>(pSlot)->m_pNestedDockBar;
    EXPECT_EQ(m_panes[0].m_pDockBar, pNested);
    EXPECT_EQ(m_panes[1].m_pDockBar, pNested);
    // Docked beside on the left, pane 1 comes first in the nested dock bar and pane 0 second.
    EXPECT_EQ(pNested->GetDockedControlBar(0), &m_panes[1]);
    EXPECT_EQ(pNested->GetDockedControlBar(1), &m_panes[0]);
    EXPECT_EQ(pDockBar->FindBar(&m_panes[1]), -1);
}

TEST_F(ExtDockTransitionsTest, PanesJoinedInAContainerKeepTheirAlignment)
{
    // Two ways of joining pane 2 to pane 1: beside it on the right, and as a tab appended at index
    // -1.
    const std::function<bool()> joins[] = {
        [&] { return m_panes[2].DockBeside(50, &m_panes[1], AFX_IDW_DOCKBAR_RIGHT, true); },
        [&] { return m_panes[1].TabInto(&m_panes[2], -1, nullptr, true); }};
    for (const auto& join : joins)
    {
        // Docking pane 1 on the left each time also takes it out of any container the previous
        // case left it in.
        Circle(AFX_IDW_DOCKBAR_LEFT)->DockControlBar(&m_panes[1], nullptr);
        Layout();
        ASSERT_EQ(m_panes[1].GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_LEFT));
        ASSERT_TRUE(join());
        Layout();
        // After either join, pane 1 must still be aligned left and neither pane may carry
        // CBRS_FLOATING.
        EXPECT_EQ(m_panes[1].GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_LEFT));
        EXPECT_EQ(m_panes[1].GetBarStyle() & CBRS_FLOATING, 0u);
        EXPECT_EQ(m_panes[2].GetBarStyle() & CBRS_FLOATING, 0u);
        // the next case starts from panes docked on their own again
        Circle(AFX_IDW_DOCKBAR_TOP)->DockControlBar(&m_panes[2], nullptr);
        Layout();
    }
}

TEST_F(ExtDockTransitionsTest, AnOutlineDragOntoTheLeftStripOfAPaneAboveEndsInAContainer)
{
    CExtDockBar* pDockBar = Circle(AFX_IDW_DOCKBAR_TOP);
    // the third pane, never docked, keeps out of the way
    m_frame.ShowControlBar(&m_panes[2], FALSE, FALSE);
    // Both panes are 180 high, so they fit one above the other in the top dock bar.
    m_panes[0].m_sizeDockedH = CSize(400, 180);
    m_panes[1].m_sizeDockedH = CSize(400, 180);
    pDockBar->DockControlBar(&m_panes[1], nullptr);
    Layout();
    ASSERT_EQ(m_panes[1].m_pDockBar, pDockBar);
    const int nSlot = pDockBar->FindBar(&m_panes[0]);
    ASSERT_EQ(m_panes[0].m_pDockBar, pDockBar);
    const CRect rcTarget = WindowRect(&m_panes[0]);
    // m_rectCaption is added to the window's top-left, so it is used as relative to the pane's
    // window; the point is the middle of pane 1's caption.
    CPoint ptCaption = WindowRect(&m_panes[1]).TopLeft() + m_panes[1].m_rectCaption.CenterPoint();
    // Ten pixels inside the target's left edge at its vertical middle, which the test's name calls
    // the left strip.
    CPoint ptStrip(rcTarget.left + 10, rcTarget.CenterPoint().y);
    // The input script places points in a window's client coordinates, so both screen points are
    // converted to the frame's.
    m_frame.ScreenToClient(&ptCaption);
    m_frame.ScreenToClient(&ptStrip);
    kxgui::InputScript input;
    // Press on the caption, a 5-pixel move that the drag's start detection must take first, a
    // further move, then two moves ending exactly on the strip, and release.
    input.MoveTo(m_frame.m_hWnd, ptCaption)
        .ButtonDown()
        .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 5))
        .UntilMoveTaken("the first move taken by the drag's start detection")
        .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 20))
        .MoveTo(m_frame.m_hWnd, ptStrip + CSize(2, 0))
        .MoveTo(m_frame.m_hWnd, ptStrip)
        .ButtonUp();
    input.Play(60);
    const HWND hWndPane = m_panes[1].m_hWnd;
    // The drag runs inside the dispatch of this press to pane 1, so the pump returns once that
    // press has been handled.
    EXPECT_TRUE(kxgui::PumpUntilMessage([hWndPane](const MSG& msg)
                                        { return msg.message == WM_LBUTTONDOWN && msg.hwnd == hWndPane; }))
        << "the press that runs the drag";
    // Waits for the input script to finish playing.
    input.Wait();
    kxgui::PumpUntilIdle();
    Layout();
    ASSERT_TRUE(::IsWindow(m_panes[0].m_hWnd));
    ASSERT_TRUE(::IsWindow(m_panes[1].m_hWnd));
    auto* pSlot = static_cast<CControlBar*>(pDockBar->m_arrBars[nSlot]);
    // On failure the frame's dock layout is printed.
    ASSERT_TRUE(pSlot->IsKindOf(RUNTIME_CLASS(CExtDynControlBar))) << DumpDockLayout(&m_frame);
    CExtDockDynBar* pNested = static_cast<CExtDynControlBar*>(pSlot)->m_pNestedDockBar;
    EXPECT_EQ(pNested->GetDockedControlBar(0), &m_panes[1]);
    EXPECT_EQ(pNested->GetDockedControlBar(1), &m_panes[0]);
    EXPECT_LT(WindowRect(&m_panes[1]).left, WindowRect(&m_panes[0]).left);
}

TEST_F(ExtDockTransitionsTest, AFloatingFrameIsOwnedByTheDockSiteEvenInsideAnotherFrame)
{
    CTestDockFrame host(CTestDockFrame::Kind::PlainFrame);
    // The host is a child frame of the test frame, with docking of its own.
    ASSERT_TRUE(host.Create(nullptr, "host", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 380, 460), &m_frame));
    ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&host));
    CExtControlBar pane;
    ASSERT_TRUE(pane.Create("Hosted", &host, kIdPane + 10, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    pane.EnableDocking(CBRS_ALIGN_ANY);
    static_cast<CExtDockBar*>(host.GetControlBar(AFX_IDW_DOCKBAR_TOP))
        ->GetCircleDockBar(1)
        ->DockControlBar(&pane, nullptr);
    host.RecalcLayout();
    ASSERT_TRUE(pane.FloatAt(300, 200, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    CExtMiniDockFrameWnd* pFloat = FloatingFrameOf(pane);
    ASSERT_NE(pFloat, nullptr);
    // The floating frame's owner must be the host frame where the pane docks, not the top-level
    // test frame.
    EXPECT_EQ(pFloat->GetOwner(), &host);
    // the pane goes back to its frame when the floating frame goes
    pFloat->DestroyWindow();
    host.DestroyWindow();
}

TEST_F(ExtDockTransitionsTest, TabbingAPaneAwayLaysItsOldFrameOutAtOnce)
{
    CExtDockBar* pDockBar = Circle(AFX_IDW_DOCKBAR_TOP);
    m_panes[0].m_sizeDockedH = CSize(400, 120);
    // goes with its window, when the frame goes
    auto* pExtra = new CExtControlBar;
    pExtra->m_bAutoDelete = TRUE;
    ASSERT_TRUE(pExtra->Create("Extra", &m_frame, kIdPane + 11, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    pExtra->EnableDocking(CBRS_ALIGN_ANY);
    pExtra->m_sizeDockedH = CSize(400, 120);
    m_panes[1].m_sizeDockedH = CSize(400, 120);
    // Pane 2 floats for both cases; the first case gives it a tabbed container, which the second
    // case tabs into.
    ASSERT_TRUE(m_panes[2].FloatAt(500, 300, CBRS_ALIGN_TOP));
    struct Case
    {
        const char* pszWhat;
        CExtControlBar* pDocked;
    } const cases[] = {{"onto a plain floating pane", &m_panes[1]}, {"onto a floating tabbed container", pExtra}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        pDockBar->DockControlBar(c.pDocked, nullptr);
        Layout();
        ASSERT_EQ(c.pDocked->m_pDockBar, pDockBar);
        // A dock bar taller than pane 0 shows that the newly docked pane opened a second row.
        ASSERT_GT(WindowRect(pDockBar).Height(), WindowRect(&m_panes[0]).Height()) << "two rows";
        // In the first case pane 2 is plain; afterwards it is a page, so its container is the
        // target.
        CExtControlBar* pTarget = m_panes[2].GetTabbedContainer() != nullptr
                                      ? static_cast<CExtControlBar*>(m_panes[2].GetTabbedContainer())
                                      : &m_panes[2];
        ASSERT_TRUE(pTarget->TabInto(c.pDocked, -1, nullptr, true));
        // before any idle processing
        EXPECT_EQ(WindowRect(pDockBar).Height(), WindowRect(&m_panes[0]).Height());
        EXPECT_NE(m_panes[2].GetTabbedContainer(), nullptr);
        EXPECT_EQ(c.pDocked->GetTabbedContainer(), m_panes[2].GetTabbedContainer());
        kxgui::PumpUntilIdle();
    }
}

// A pane that shares no tabbed container.
class CUntabbablePane : public CExtControlBar
{
public:
    // Refuses every tab join, whichever bar is asked about.
    bool CanDockAsTabWith(CExtControlBar*) const override { return false; }
};

TEST_F(ExtDockTransitionsTest, DockingOperationsAnswerWhetherTheBarMovedNotWhetherOleControlsAreHeld)
{
    // no window of the frame holds an OLE control container
    ASSERT_FALSE(CExtControlBar::UpdateOleControlContainerFlags(&m_frame));
    // Called on pane 0 to insert pane 1 beside it; answers TRUE, and pane 1 ends in a nested
    // CExtDockDynBar.
    EXPECT_TRUE(m_panes[0].InsertBarBeside(&m_panes[1], AFX_IDW_DOCKBAR_TOP, 50));
    ASSERT_NE(m_panes[1].m_pDockBar, nullptr);
    EXPECT_TRUE(m_panes[1].m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)));
    EXPECT_TRUE(m_panes[2].FloatAt(300, 200, CBRS_ALIGN_TOP));
    EXPECT_TRUE(m_panes[2].IsFloating());

    CUntabbablePane refusing;
    ASSERT_TRUE(refusing.Create("Refusing", &m_frame, kIdPane + 10, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    refusing.EnableDocking(CBRS_ALIGN_ANY);
    Circle(AFX_IDW_DOCKBAR_LEFT)->DockControlBar(&refusing, nullptr);
    Layout();
    CDockBar* pDockBar = refusing.m_pDockBar;
    ASSERT_NE(pDockBar, nullptr);
    // The first three kinds name a target that CanDockAsTabWith refuses; the last two are beside
    // kinds with a null target.
    const struct
    {
        const char* pszName;
        int nKind;
        bool bTarget;
    } drops[] = {{"centre marker", CExtControlBar::DropMarkerBarCenter, true},
                 {"caption", CExtControlBar::DropTabCaption, true},
                 {"tab strip", CExtControlBar::DropTabStrip, true},
                 {"beside nothing", CExtControlBar::DropBesideTop, false},
                 {"marker beside nothing", CExtControlBar::DropMarkerBarLeft, false}};
    for (const auto& drop : drops)
    {
        SCOPED_TRACE(drop.pszName);
        // A dragging state built by hand for the refusing pane, so ApplyDrop can be called with no
        // mouse drag.
        CExtControlBar::InternalDraggingState_t state(&refusing);
        state.m_bEmpty = false;
        state.m_pTarget = drop.bTarget ? &m_panes[0] : nullptr;
        state.m_eDropKind = drop.nKind;
        state.m_nTabIndex = 0;
        // Each drop docks nothing, so ApplyDrop must answer false and the pane must keep its dock
        // bar.
        EXPECT_FALSE(refusing.ApplyDrop(state, true)) << "a drop that docks nothing";
        EXPECT_EQ(refusing.m_pDockBar, pDockBar);
    }
    // The window is destroyed while the frame still exists, before the stack object goes out of
    // scope.
    refusing.DestroyWindow();
}

} // namespace
