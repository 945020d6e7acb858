// Tabbed containers: made by dropping a pane on another pane's centre
// marker, left by dragging a page's tab away, fed with a whole container,
// switched by keys, and their pages hidden, floated and previewed.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "tests/support/toolkit/ExtTabMeasure.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace dyn_tab_control_bar_test
{

// Checks tabbed docking containers in a live frame, using real windows and, where a drag is
// involved, real mouse and key input. The fixture builds a frame with five panes, each holding one
// focusable child window, and docks only Bravo in the first slot of the top circle. Each test then
// tabs more panes into Bravo through TabInto, or plays an InputScript from another thread.
// CPagePane stores each drag step's screen point and drop kind in atomics, so the script can wait
// until the drag has caught up with the cursor while PumpUntil dispatches messages here. The tests
// then check tab order, selection, focus, page and strip visibility, and the frame's dock layout
// dump. The five panes take the IDs kIdPane + i, for i from 0 to 4.
const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 90;

// A pane that notes when a drag of it has finished.
class CPagePane : public CExtControlBar
{
public:
    // The base handler runs first, so the drag's own cleanup is done before the count goes up. The
    // tests compare m_nFinished before and after a drag to learn that the drop or cancel has been
    // handled.
    void OnDragFinished(const InternalDraggingState_t& shown, const InternalDraggingState_t& computed,
                        bool bCancelled) override
    {
        CExtControlBar::OnDragFinished(shown, computed, bCancelled);
        ++m_nFinished;
    }
    // The base class handles the move first, so g_DragStateNew already holds the state worked out
    // for this step when its drop kind is copied. Nothing is recorded unless the pane is being
    // dragged.
    bool HandleMouseMove(UINT nFlags, POINT ptClient) override
    {
        const bool bResult = CExtControlBar::HandleMouseMove(nFlags, ptClient);
        if (m_bDragging)
        {
            CPoint pt = ptClient;
            ClientToScreen(&pt);
            // The kind and y are stored before x. StepAtCursor loads x first, and these atomics
            // are sequentially consistent, so an x that matches the cursor means this step's y and
            // kind are already stored.
            m_nStepKind = g_DragStateNew.m_eDropKind;
            m_nStepY = pt.y;
            m_nStepX = pt.x;
            // The hook runs after all three fields are stored, so it sees the values of this very
            // step.
            if (m_onDragStep)
                m_onDragStep();
        }
        return bResult;
    }
    // Whether the drag has taken a step where the cursor is now, read by
    // played input from its own thread.
    bool StepAtCursor() const
    {
        // The result is false when GetCursorPos fails, and also until the first step, because both
        // coordinates start at LONG_MIN. Otherwise it is true only if the last recorded step lies
        // exactly on the cursor's current screen point.
        CPoint pt;
        return ::GetCursorPos(&pt) && m_nStepX.load() == pt.x && m_nStepY.load() == pt.y;
    }
    // This count is written by OnDragFinished on the window's thread and read only by pump
    // conditions, which run on that same thread, so it needs no atomic.
    int m_nFinished = 0;
    // Where the drag's last step was (screen) and the drop kind it found.
    std::atomic<LONG> m_nStepX{LONG_MIN};
    std::atomic<LONG> m_nStepY{LONG_MIN};
    // The value is -1 until the first step of the first drag. It is never reset, so a later drag
    // starts out seeing the last kind of the drag before.
    std::atomic<int> m_nStepKind{-1};
    // Called at each step of a drag of this pane, after the step is shown.
    std::function<void()> m_onDragStep;
    // This is the window that focus checks compare GetFocus against. It is created with WS_TABSTOP
    // inside the pane in SetUp.
    CWnd m_child;
};

// Returns the window's rectangle in screen coordinates, so that rectangles of windows with
// different parents can be compared directly.
CRect WindowRect(const CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

class ExtDynTabControlBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The saved pointer is written back in TearDown. Setting the function to null is what the
        // existing comment ties to markers appearing at once.
        m_pSavedLayeredFn = g_PaintManager.SetLayeredWindowAttributesFn;
        // Markers appear at once.
        g_PaintManager.SetLayeredWindowAttributesFn = nullptr;
        // Style 1 is what the later trace calls marker docking, and style 0 is outline docking.
        // Tests that need the other style set it themselves.
        CExtControlBar::g_nDockingStyle = 1;
        // The frame's screen rectangle is fixed at 900 by 650, so the geometry the tests compare,
        // such as the container matching the target's rectangle, comes out the same on every run.
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 900, 650)));
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        // Pane i gets name kNames[i] and ID kIdPane + i, so m_panes[1] is Bravo, the pane that
        // MakeTabs tabs the other panes into.
        static const char* const kNames[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
        for (int i = 0; i < 5; ++i)
        {
            CPagePane& pane = m_panes[i];
            ASSERT_TRUE(pane.Create(kNames[i], &m_frame, kIdPane + i, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
            pane.EnableDocking(CBRS_ALIGN_ANY);
            // Every pane starts with the same remembered docked and floating sizes.
            pane.m_sizeDockedH = CSize(500, 280);
            pane.m_sizeDockedV = CSize(200, 300);
            pane.m_sizeFloated = CSize(220, 160);
            // Each pane's child window is where focus ends up when a page is brought forward, as
            // the focus checks expect.
            ASSERT_TRUE(pane.m_child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                              CRect(0, 0, 10, 10), &pane, 1));
        }
        // Only Bravo is placed in the top circle here. The other panes are created but not docked
        // by SetUp, and each test floats or tabs them as it needs.
        TopCircle()->DockControlBar(&m_panes[1], nullptr);
        Layout();
    }
    void TearDown() override
    {
        // The layered-window function goes back to its saved value, but the docking style is set
        // to -1 rather than to any value saved before. Destroying the frame takes its panes and
        // containers with it, and the last pump handles whatever messages are still pending before
        // the next test.
        g_PaintManager.SetLayeredWindowAttributesFn = m_pSavedLayeredFn;
        CExtControlBar::g_nDockingStyle = -1;
        m_frame.DestroyWindow();
        g_PaintManager.InstallPaintManager(nullptr);
        kxgui::PumpUntilIdle();
    }
    CExtDockBar* TopCircle()
    {
        // Circle 1 of the top dock bar is where Bravo and every container made from it live. The
        // layout dumps show that circle 0 is the CExtDockOuterBar.
        return static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))->GetCircleDockBar(1);
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // The bar in the first slot of the top circle.
    CControlBar* TopSlot() { return TopCircle()->GetDockedControlBar(0); }
    CExtDynTabControlBar* TopContainer()
    {
        CControlBar* pSlot = TopSlot();
        // Returns null when the slot is empty or holds a plain pane, which is the case after a
        // container has dissolved back into a single pane.
        return pSlot != nullptr && pSlot->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar))
                   ? static_cast<CExtDynTabControlBar*>(pSlot)
                   : nullptr;
    }
    // Pages in tab order.
    static std::vector<CExtControlBar*> Tabs(CExtDynTabControlBar* pContainer)
    {
        // GetBarAt is called with bExcludeTemporary false, so a preview tab is listed as the pane
        // it previews instead of as null.
        std::vector<CExtControlBar*> arr;
        for (int i = 0; i < pContainer->m_wndTabs.GetItemCount(); ++i)
            arr.push_back(pContainer->m_wndTabs.GetBarAt(i, false));
        return arr;
    }
    // Bravo docked at the top with the given panes as further pages.
    CExtDynTabControlBar* MakeTabs(std::initializer_list<int> pages)
    {
        // Index -1 appends each pane as the last tab. The first call turns Bravo's slot into a
        // container. EXPECT_TRUE is used rather than ASSERT, so a failure still returns
        // TopContainer(), which callers check against null.
        for (int i : pages)
            EXPECT_TRUE(m_panes[1].TabInto(&m_panes[i], -1, nullptr, true));
        Layout();
        return TopContainer();
    }
    // The drag state of a drop into the target's tab strip at the index.
    static void AimAtTab(CExtControlBar::InternalDraggingState_t& state, CExtControlBar* pTarget, int nTabIndex)
    {
        // Fills the drag state by hand, without moving the mouse, so that DrawTrackingOutline,
        // SetTarget, Assign and ApplyDrop act as if the cursor were over the target's tab strip at
        // nTabIndex.
        state.m_bEmpty = false;
        state.m_pTarget = pTarget;
        state.m_eDropKind = 29;
        state.m_nTabIndex = nTabIndex;
    }
    // The strip's client point at the middle of a tab.
    static CPoint TabPoint(CExtDynTabWnd& tabs, int nIndex)
    {
        // Scans every x along the strip's vertical middle and keeps the first and last x that hit
        // the tab. For example, a tab covering x 60 to 119 gives (60 + 119) / 2 = 89. If the tab
        // is not hit anywhere, both stay -1 and the result's x is -1, which one test checks for.
        CRect rc;
        tabs.GetClientRect(&rc);
        int nFirst = -1, nLast = -1;
        for (int x = rc.left; x < rc.right; ++x)
            if (tabs.HitTest(CPoint(x, rc.CenterPoint().y)) == nIndex)
            {
                nFirst = nFirst < 0 ? x : nFirst;
                nLast = x;
            }
        return CPoint((nFirst + nLast) / 2, rc.CenterPoint().y);
    }
    // Dispatches what played input brings, one message at a time, until the
    // condition holds; false when it did not within a few seconds.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is checked once before pumping, so a condition that already holds returns
        // at once without waiting for a message. After that it is checked after each dispatched
        // message.
        return done() || kxgui::PumpUntilMessage([&done](const MSG&) { return done(); });
    }
    // The screen centre of a frame marker of the given kind.
    CPoint FrameMarkerCentre(int nKind)
    {
        // The frame markers are created only to read their screen rectangles and are all destroyed
        // before returning. The last marker of the kind wins, and (-1, -1) means no marker of that
        // kind exists.
        CExtDynDockMarkerWnd::CreateFrameMarkers(&m_frame, false);
        CPoint pt(-1, -1);
        for (INT_PTR i = 0; i < CExtDynDockMarkerWnd::g_arrFrameMarkers.GetSize(); ++i)
            if (CExtDynDockMarkerWnd::g_arrFrameMarkers[i]->m_nKind == nKind)
                pt = WindowRect(CExtDynDockMarkerWnd::g_arrFrameMarkers[i]).CenterPoint();
        CExtDynDockMarkerWnd::DestroyAllMarkers();
        return pt;
    }

    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CPagePane m_panes[5];
    CExtPaintManagerHolder::SetLayeredWindowAttributesFnType m_pSavedLayeredFn = nullptr;
};

TEST_F(ExtDynTabControlBarTest, ATabbedContainerMadeWithTheFloatingIdTakesTheTopId)
{
    // The container is created with new and never deleted here, because its DestroyWindow deletes
    // it. The checks expect the floating ID to be replaced by the top ID, for the container and
    // for its nested dock bar alike.
    auto* pTabbed = new CExtDynTabControlBar;
    ASSERT_TRUE(pTabbed->Create(nullptr, &m_frame, AFX_IDW_DOCKBAR_FLOAT, WS_CHILD | CBRS_BORDER_ANY | CBRS_TOOLTIPS));
    EXPECT_EQ(pTabbed->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(pTabbed->m_pNestedDockBar, nullptr);
    EXPECT_EQ(pTabbed->m_pNestedDockBar->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP) << "its pages lie in rows";
    pTabbed->DestroyWindow(); // deletes itself
}

// A tabbed container whose own message map watches its creation after the
// container's handler ran.
class CWatchingTabbedContainer : public CExtDynTabControlBar
{
public:
    bool m_bStripWhenCreated = false;

protected:
    // This map sends WM_CREATE to the derived handler, so the container's own OnCreate runs only
    // through this explicit call. The strip must therefore already exist when the call returns.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        const int nResult = CExtDynTabControlBar::OnCreate(lpCreateStruct);
        m_bStripWhenCreated = ::IsWindow(m_wndTabs.GetSafeHwnd()) != FALSE;
        return nResult;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchingTabbedContainer, CExtDynTabControlBar)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(ExtDynTabControlBarTest, ADerivedTabbedContainerSeesItsCreationAfterTheContainer)
{
    auto* pTabbed = new CWatchingTabbedContainer;
    ASSERT_TRUE(pTabbed->Create(nullptr, &m_frame, AFX_IDW_DOCKBAR_TOP, WS_CHILD | CBRS_BORDER_ANY | CBRS_TOOLTIPS));
    EXPECT_TRUE(pTabbed->m_bStripWhenCreated) << "the tab strip stands when the derived handler goes on";
    pTabbed->DestroyWindow(); // deletes itself
}

TEST_F(ExtDynTabControlBarTest, APageLeavingThePageDockBarLaysTheContainerOutAtOnce)
{
    CExtDynTabControlBar* pContainer = MakeTabs({2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    ASSERT_EQ(tabs.GetItemCount(), 2);
    ASSERT_TRUE(tabs.IsWindowVisible());
    CExtDockDynTabBar* pTabBar = pContainer->GetTabDockBar();
    // the container may not dissolve here: only the layout is looked at
    const bool bWasLocked = pTabBar->LockLayout(true);
    // The page is taken out through the tab dock bar directly, not through the container. Even so,
    // its tab must go and the strip must hide without any further layout pass.
    ASSERT_TRUE(pTabBar->RemoveControlBar(&m_panes[2], -1, 0, false));
    EXPECT_EQ(tabs.FindBarItem(&m_panes[2]), -1) << "the page's tab went with it";
    EXPECT_FALSE(tabs.IsWindowVisible()) << "one tab left: no strip";
    pTabBar->LockLayout(bWasLocked);
    // Charlie goes back into the top circle as a plain pane, and Layout settles the frame.
    TopCircle()->DockControlBar(&m_panes[2], nullptr);
    Layout();
}

TEST_F(ExtDynTabControlBarTest, DroppingAPaneOnTheCentreMarkerMakesATabbedContainer)
{
    CPagePane& dragged = m_panes[0];
    CPagePane& target = m_panes[1];
    // Alpha floats in its own mini frame, away from Bravo, and is dragged back by that frame's
    // caption.
    ASSERT_TRUE(dragged.FloatAt(560, 430, CBRS_ALIGN_TOP));
    Layout();
    const CRect rcTarget = WindowRect(&target);
    CFrameWnd* pFloat = dragged.GetParentFrame();
    CRect rcFloat = WindowRect(pFloat);
    // The point is half a small caption's height below the frame's top, plus 2. For example, with
    // SM_CYSMCAPTION at 20 it is 12 pixels down. The hit test confirms that a press there grabs
    // the caption and so starts a drag.
    CPoint ptCaption(rcFloat.CenterPoint().x, rcFloat.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);
    ASSERT_EQ(pFloat->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptCaption.x, ptCaption.y)), HTCAPTION);
    // The script moves the cursor in the main frame's client coordinates, so all three points are
    // converted from screen coordinates.
    m_frame.ScreenToClient(&ptCaption);
    CPoint ptNear = rcTarget.CenterPoint() + CSize(-100, 40), ptCentre = rcTarget.CenterPoint();
    m_frame.ScreenToClient(&ptNear);
    m_frame.ScreenToClient(&ptCentre);

    // Each move goes out once the drag has taken its step at the one before,
    // and the release once the centre marker is what the drop would be.
    auto stepped = [&dragged] { return dragged.StepAtCursor(); };
    kxgui::InputScript input;
    // The script presses, moves 5 pixels for drag detection, then 10 for the first step, then goes
    // near the target and 3 pixels further to bring up its markers. It then moves onto the centre,
    // and 1 pixel more until the step's drop kind is the one the label calls the centre marker.
    // Only then does it release.
    input.MoveTo(m_frame.m_hWnd, ptCaption)
        .ButtonDown()
        .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 5))
        .UntilMoveTaken("the first move taken by the drag's start detection")
        .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 10))
        .Until(stepped, "the drag's first step")
        .MoveTo(m_frame.m_hWnd, ptNear)
        .Until(stepped, "the step near the target")
        .MoveTo(m_frame.m_hWnd, ptNear + CSize(3, 0))
        .Until(stepped, "the step that shows the target's markers")
        .MoveTo(m_frame.m_hWnd, ptCentre)
        .Until(stepped, "the step onto the centre marker")
        .MoveTo(m_frame.m_hWnd, ptCentre + CSize(1, 0))
        .Until([&dragged] { return dragged.StepAtCursor() && dragged.m_nStepKind.load() == 26; },
               "the centre marker chosen")
        .ButtonUp();
    input.Play();
    // The drop runs on this thread while the script plays. m_nFinished going up means the drop has
    // been applied, and Wait then joins the script's thread.
    ASSERT_TRUE(PumpUntil([&] { return dragged.m_nFinished > 0; }));
    input.Wait();
    Layout();

    CExtDynTabControlBar* pContainer = TopContainer();
    ASSERT_NE(pContainer, nullptr);
    // The container takes over exactly the screen rectangle the target pane had before the drop.
    EXPECT_EQ(WindowRect(pContainer), rcTarget);
    // The target keeps the first tab and the dropped pane is appended after it.
    EXPECT_EQ(Tabs(pContainer), (std::vector<CExtControlBar*>{&target, &dragged}));
    EXPECT_TRUE(pContainer->m_wndTabs.IsWindowVisible());
    // The pages show no caption of their own; the container shows one.
    for (CExtControlBar* pPage : {static_cast<CExtControlBar*>(&target), static_cast<CExtControlBar*>(&dragged)})
    {
        EXPECT_FALSE(pPage->HasGripper());
        EXPECT_TRUE(pPage->m_rectCaption.IsRectEmpty());
        EXPECT_EQ(pPage->GetTabbedContainer(), pContainer);
    }
    EXPECT_TRUE(pContainer->HasGripper());
    // The selected page is on top and fills the area above the strip.
    CExtControlBar* pSelected = pContainer->GetSelectedPage();
    ASSERT_NE(pSelected, nullptr);
    // The selected page ends where the strip begins, so the strip sits along the container's
    // bottom edge with no gap.
    EXPECT_EQ(WindowRect(pSelected).bottom, WindowRect(&pContainer->m_wndTabs).top);
    // The dump shows one row in circle 1 holding the tab dock bar, and two rows inside that bar,
    // one for each page.
    EXPECT_EQ(DumpDockLayout(&m_frame), "top 59419 circle 0 CExtDockOuterBar\n"
                                        "top 59419 circle 1 CExtDockBar\n"
                                        "  row 59419\n"
                                        "    CExtDockDynTabBar\n"
                                        "      row 59483\n"
                                        "      row 59482\n"
                                        "bottom 59422 circle 0 CExtDockOuterBar\n"
                                        "bottom 59422 circle 1 CExtDockBar\n"
                                        "left 59420 circle 0 CExtDockOuterBar\n"
                                        "left 59420 circle 1 CExtDockBar\n"
                                        "right 59421 circle 0 CExtDockOuterBar\n"
                                        "right 59421 circle 1 CExtDockBar\n");
}

TEST_F(ExtDynTabControlBarTest, DraggingATabOutDissolvesTheContainer)
{
    // MakeTabs({0}) gives the tabs Bravo then Alpha, so tab 1, which is dragged here, is Alpha.
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    const HWND hContainer = pContainer->m_hWnd;
    const int nContainerHeight = WindowRect(pContainer).Height();
    // The marker position is read before the drag, while no markers are showing, and is converted
    // into the strip's client coordinates, because every move below is relative to the strip.
    const CPoint ptMarker = FrameMarkerCentre(CExtDynDockMarkerWnd::KindRight);
    ASSERT_NE(ptMarker, CPoint(-1, -1));
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    const CPoint ptTab = TabPoint(tabs, 1);
    CPoint ptMarkerClient = ptMarker;
    tabs.ScreenToClient(&ptMarkerClient);

    // Once the tab has left its strip, each move goes out once the pane's
    // drag has taken its step at the one before.
    CPagePane& dragged = m_panes[0];
    auto stepped = [&dragged] { return dragged.StepAtCursor(); };
    kxgui::InputScript input;
    // Moving up 12 pixels from the tab is what the strip's drag detection must take. Moving 40
    // gives the pane's own drag its first step, and the later moves approach the marker, land on
    // it and choose it.
    input.MoveTo(tabs.m_hWnd, ptTab)
        .ButtonDown()
        .MoveTo(tabs.m_hWnd, ptTab + CSize(0, -12))
        .UntilMoveTaken("the first move taken by the tab's drag detection")
        .MoveTo(tabs.m_hWnd, ptTab + CSize(0, -40))
        .Until(stepped, "the pane's drag's first step")
        .MoveTo(tabs.m_hWnd, ptMarkerClient + CSize(-20, 0))
        .Until(stepped, "the step near the frame's right marker")
        .MoveTo(tabs.m_hWnd, ptMarkerClient)
        .Until(stepped, "the step onto the marker")
        .MoveTo(tabs.m_hWnd, ptMarkerClient + CSize(1, 0))
        .Until(stepped, "the step that chooses the marker")
        .ButtonUp();
    input.Play();
    // Waits on Alpha's drag, because the strip hands the drag over to the page (see
    // OnStartItemDrag). The strip takes no part in the drop.
    ASSERT_TRUE(PumpUntil([&] { return m_panes[0].m_nFinished > 0; }));
    input.Wait();
    Layout();

    // The frame's right marker opens a fresh outer circle: the remaining
    // page takes the container's place one circle further in.
    EXPECT_FALSE(::IsWindow(hContainer));
    auto* pTopBar = static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(pTopBar->GetCircleDockBar(2)->GetDockedControlBar(0), &m_panes[1]) << DumpDockLayout(&m_frame);
    EXPECT_EQ(m_panes[1].GetTabbedContainer(), nullptr);
    EXPECT_EQ(m_panes[0].GetTabbedContainer(), nullptr);
    ASSERT_NE(m_panes[0].m_pDockBar, nullptr);
    EXPECT_EQ(m_panes[0].m_pDockBar->GetDlgCtrlID(), AFX_IDW_DOCKBAR_RIGHT);
    EXPECT_EQ(static_cast<CExtDockBar*>(m_panes[0].m_pDockBar)->GetCircleNo(), 1u);
    // The remaining pane is a plain pane again, as high as the container was.
    EXPECT_TRUE(m_panes[1].IsWindowVisible());
    EXPECT_TRUE(m_panes[1].HasGripper());
    EXPECT_FALSE(m_panes[1].m_rectCaption.IsRectEmpty());
    // The remaining pane keeps the container's height, which shows that the page sizes were synced
    // with the container before it dissolved.
    EXPECT_EQ(WindowRect(&m_panes[1]).Height(), nContainerHeight);
    EXPECT_EQ(DumpDockLayout(&m_frame), "top 59419 circle 0 CExtDockOuterBar\n"
                                        "top 59419 circle 1 CExtDockBar\n"
                                        "top 59419 circle 2 CExtDockBar\n"
                                        "  row 59483\n"
                                        "bottom 59422 circle 0 CExtDockOuterBar\n"
                                        "bottom 59422 circle 1 CExtDockBar\n"
                                        "bottom 59422 circle 2 CExtDockBar\n"
                                        "left 59420 circle 0 CExtDockOuterBar\n"
                                        "left 59420 circle 1 CExtDockBar\n"
                                        "left 59420 circle 2 CExtDockBar\n"
                                        "right 59421 circle 0 CExtDockOuterBar\n"
                                        "right 59421 circle 1 CExtDockBar\n"
                                        "  row 59482\n"
                                        "right 59421 circle 2 CExtDockBar\n");
}

TEST_F(ExtDynTabControlBarTest, DroppingAContainerOfThreeInsertsItsPanesInRowOrder)
{
    // The tabs are Bravo then Alpha. Charlie, Delta and Echo then become one floating container,
    // whose nested dock bar is Charlie's parent dock bar.
    CExtDynTabControlBar* pTabbed = MakeTabs({0});
    ASSERT_NE(pTabbed, nullptr);
    // Charlie, Delta and Echo side by side in a floating container.
    ASSERT_TRUE(m_panes[2].FloatAt(500, 420, CBRS_ALIGN_TOP));
    ASSERT_TRUE(m_panes[3].DockBeside(50, &m_panes[2], AFX_IDW_DOCKBAR_RIGHT, true));
    ASSERT_TRUE(m_panes[4].DockBeside(50, &m_panes[3], AFX_IDW_DOCKBAR_RIGHT, true));
    Layout();
    CExtControlBar* pSource = static_cast<CExtControlBar*>(m_panes[2].m_pDockBar->GetParent());
    ASSERT_TRUE(pSource->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    const HWND hSource = pSource->m_hWnd;

    CExtControlBar::InternalDraggingState_t state(pSource);
    AimAtTab(state, pTabbed, 1);
    // The source is dropped at tab index 1. Its three panes are expected in their row order
    // between Bravo and Alpha: Bravo, Charlie, Delta, Echo, Alpha. Selection goes to index 1, the
    // first pane inserted, and the emptied source is destroyed.
    ASSERT_TRUE(pSource->ApplyDrop(state, true));
    Layout();

    EXPECT_EQ(Tabs(pTabbed),
              (std::vector<CExtControlBar*>{&m_panes[1], &m_panes[2], &m_panes[3], &m_panes[4], &m_panes[0]}));
    EXPECT_EQ(pTabbed->m_wndTabs.GetSelectedIndex(), 1);
    EXPECT_FALSE(::IsWindow(hSource));
    // All five panes, including the three that came from the source, now report the same
    // container.
    for (CPagePane& pane : m_panes)
        EXPECT_EQ(pane.GetTabbedContainer(), pTabbed);
}

TEST_F(ExtDynTabControlBarTest, FrameBarsListTheContainerForItsPagesUnlessEverythingIsAsked)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    // Counts how many times a bar appears in the array, so that both missing and duplicate entries
    // show up.
    auto count = [](const CArray<CExtControlBar*, CExtControlBar*>& arr, const CExtControlBar* pBar)
    {
        int n = 0;
        for (INT_PTR i = 0; i < arr.GetSize(); ++i)
            n += arr[i] == pBar ? 1 : 0;
        return n;
    };
    const CPoint kNowhere(-1000, -1000);
    CArray<CExtControlBar*, CExtControlBar*> arr;
    // The point is far off screen. Only the masks 0x5FF and 0xFFF differ between the calls, and
    // the checks expect the narrower mask to list the container in place of its pages.
    CExtControlBar::CollectFrameBars(nullptr, &m_frame, arr, 0x5FF, kNowhere);
    EXPECT_EQ(count(arr, pContainer), 1);
    EXPECT_EQ(count(arr, &m_panes[0]), 0);
    EXPECT_EQ(count(arr, &m_panes[1]), 0);
    // arr is reused without being emptied, so expecting a count of exactly one for the container
    // also expects this second call not to keep entries from the first one.
    CExtControlBar::CollectFrameBars(nullptr, &m_frame, arr, 0xFFF, kNowhere);
    EXPECT_EQ(count(arr, pContainer), 1);
    EXPECT_EQ(count(arr, &m_panes[0]), 1);
    EXPECT_EQ(count(arr, &m_panes[1]), 1);
}

// Appended at index -1, the new page is the last tab and the one shown.
TEST_F(ExtDynTabControlBarTest, APageAppendedAtTheEndIsSelected)
{
    // The tabs become Bravo, Alpha, Charlie. Charlie was appended last at index -1, so it is both
    // tab 2 and the selected page.
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetSelectedIndex(), 2);
    EXPECT_EQ(pContainer->GetSelectedPage(), &m_panes[2]);
}

TEST_F(ExtDynTabControlBarTest, ShowingAPageByItsCommandBringsItForward)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // Picks whichever of Alpha and Bravo is not selected, so that the command must bring forward a
    // page that is behind.
    CPagePane* pBehind = tabs.GetSelectedIndex() == tabs.FindBarItem(&m_panes[0]) ? &m_panes[1] : &m_panes[0];
    ASSERT_NE(tabs.GetSelectedIndex(), tabs.FindBarItem(pBehind));
    // After the command, its page is expected to be selected, visible, and to hold the focus in
    // its child window.
    EXPECT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, pBehind->GetDlgCtrlID(), false));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(tabs.GetSelectedIndex(), tabs.FindBarItem(pBehind));
    EXPECT_EQ(::GetFocus(), pBehind->m_child.m_hWnd);
    EXPECT_TRUE(pBehind->IsWindowVisible());
}

TEST_F(ExtDynTabControlBarTest, AHiddenPageShownByItsCommandLeavesTheFocusWhereItWas)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    // Each hide is followed by an explicit OnPageVisibilityChanged call so that the tabs and the
    // selection follow the page.
    m_frame.ShowControlBar(&m_panes[0], FALSE, FALSE);
    pContainer->OnPageVisibilityChanged(&m_panes[0]);
    Layout();
    ASSERT_FALSE(m_panes[0].IsWindowVisible());
    m_frame.SetFocus();
    ASSERT_EQ(::GetFocus(), m_frame.m_hWnd);
    // Unlike the test above, this command shows a hidden page but leaves the focus on the frame.
    EXPECT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, m_panes[0].GetDlgCtrlID(), true));
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(m_panes[0].IsWindowVisible());
    EXPECT_EQ(::GetFocus(), m_frame.m_hWnd);
}

TEST_F(ExtDynTabControlBarTest, CtrlPageDownWrapsAndOneVisibleTabKeepsTheSelection)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // Real key events are sent, then pumped with a filter that walks the PreTranslateMessage chain
    // from the frame. This way the key reaches the containers' and tabs' PreTranslateMessage the
    // way an application's message loop would deliver it.
    auto pressCtrlPageDown = [&]
    {
        kxgui::InputScript input;
        input.KeyDown(VK_CONTROL).Key(VK_NEXT).KeyUp(VK_CONTROL).Send();
        kxgui::PumpUntilIdle([&](MSG& msg) { return CWnd::WalkPreTranslateTree(m_frame.m_hWnd, &msg) != FALSE; });
    };
    // Charlie is the last of the three tabs and holds the focus, so Ctrl+PageDown must wrap around
    // to tab 0, which is Bravo.
    tabs.SelectItem(2, true, true);
    m_panes[2].m_child.SetFocus();
    pressCtrlPageDown();
    EXPECT_EQ(tabs.GetSelectedIndex(), 0);
    EXPECT_EQ(pContainer->GetSelectedPage(), &m_panes[1]);

    // Hiding the selected page selects the next shown page below it.
    HWND hAbove = ::GetWindow(m_panes[1].m_hWnd, GW_HWNDNEXT);
    ASSERT_NE(hAbove, nullptr);
    m_frame.ShowControlBar(&m_panes[1], FALSE, FALSE);
    pContainer->OnPageVisibilityChanged(&m_panes[1]);
    ASSERT_GE(tabs.GetSelectedIndex(), 0);
    EXPECT_EQ(pContainer->GetSelectedPage()->m_hWnd, hAbove);
    // Bravo keeps its tab 0, but the tab is hidden instead of removed.
    EXPECT_FALSE(tabs.GetItem(0)->IsVisible());

    // With one visible tab left the key is taken and changes nothing.
    CExtControlBar* pOther = pContainer->GetSelectedPage() == &m_panes[0] ? &m_panes[2] : &m_panes[0];
    m_frame.ShowControlBar(pOther, FALSE, FALSE);
    pContainer->OnPageVisibilityChanged(pOther);
    const int nSelected = tabs.GetSelectedIndex();
    ASSERT_GE(nSelected, 0);
    ::SetFocus(static_cast<CPagePane*>(pContainer->GetSelectedPage())->m_child.m_hWnd);
    MSG msg = {};
    kxgui::InputScript input;
    input.KeyDown(VK_CONTROL).Send();
    kxgui::PumpUntilIdle();
    msg.hwnd = ::GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_NEXT;
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_frame.m_hWnd, &msg));
    kxgui::InputScript release;
    release.KeyUp(VK_CONTROL).Send();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(tabs.GetSelectedIndex(), nSelected);
    // Hiding the last shown page leaves no selection.
    CExtControlBar* pLast = pContainer->GetSelectedPage();
    m_frame.ShowControlBar(pLast, FALSE, FALSE);
    pContainer->OnPageVisibilityChanged(pLast);
    // With every page hidden, no tab stays selected.
    EXPECT_EQ(tabs.GetSelectedIndex(), -1);
}

TEST_F(ExtDynTabControlBarTest, WithoutASelectionTheTopPageWithATabIsSelectedAndFocused)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // The nested dock bar's first child is the page on top of the z-order.
    CWnd* pTop = pContainer->m_pNestedDockBar->GetWindow(GW_CHILD);
    ASSERT_NE(pTop, nullptr);
    const int nTop = tabs.FindBarItem(static_cast<CExtControlBar*>(pTop));
    ASSERT_GE(nTop, 0);
    // The top page's tab is hidden and marked as the tab of a page being
    // dragged out: it is still the page's tab.
    tabs.ModifyItemStyle(nTop, 0, CExtTabCore::ItemHidden | CExtDynTabWnd::ItemTemporary);
    tabs.SelectItem(-1, false, false);
    m_frame.SetFocus();
    pContainer->EnsureActivePage();
    EXPECT_EQ(tabs.GetSelectedIndex(), nTop);
    EXPECT_TRUE(tabs.GetItem(nTop)->IsVisible());
    const HWND hFocus = ::GetFocus();
    EXPECT_TRUE(hFocus == pTop->m_hWnd || ::IsChild(pTop->m_hWnd, hFocus));

    // a selection is left alone
    tabs.ModifyItemStyle(nTop, CExtDynTabWnd::ItemTemporary, 0);
    const int nOther = nTop == 0 ? 1 : 0;
    tabs.SelectItem(nOther, true, true);
    pContainer->EnsureActivePage();
    EXPECT_EQ(tabs.GetSelectedIndex(), nOther);
}

TEST_F(ExtDynTabControlBarTest, ASelectedPageGoneWithoutItsTabLeavesAnotherPageSelectedAtTheNextCollapse)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    const int nAlpha = tabs.FindBarItem(&m_panes[0]);
    ASSERT_GE(nAlpha, 0);
    tabs.SelectItem(nAlpha, true, true);
    ASSERT_EQ(pContainer->GetSelectedPage(), &m_panes[0]);
    // the window goes and takes itself out of the page dock bar, not its tab
    m_panes[0].DestroyWindow();
    ASSERT_EQ(pContainer->m_pNestedDockBar->FindBar(&m_panes[0]), -1);

    // Collapsing drops the tab of a page that is no longer in the page dock bar and selects one of
    // the remaining pages. The Layout that follows must not change that choice.
    pContainer->m_pNestedDockBar->CollapseNestedContainers();
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.FindBarItem(&m_panes[0]), -1);
    CExtControlBar* pSelected = pContainer->GetSelectedPage();
    EXPECT_TRUE(pSelected == &m_panes[1] || pSelected == &m_panes[2]);
    Layout();
    EXPECT_EQ(pContainer->GetSelectedPage(), pSelected);
}

TEST_F(ExtDynTabControlBarTest, SelectingAPageOfAHiddenFrameLeavesTheKeyboardWhereItIs)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // The frame is hidden and a popup edit outside it holds the keyboard focus.
    m_frame.ShowWindow(SW_HIDE);
    kxgui::PumpUntilIdle();
    CWnd typing;
    ASSERT_TRUE(typing.CreateEx(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER, CRect(50, 50, 250, 80), nullptr, 0));
    ASSERT_TRUE(kxgui::Activate(typing.m_hWnd));
    typing.SetFocus();
    ASSERT_EQ(::GetFocus(), typing.m_hWnd);

    // For example, with tab 2 of 3 selected, (2 + 1) % 3 gives tab 0. Selecting it must not pull
    // the focus into a hidden frame.
    const int nNext = (tabs.GetSelectedIndex() + 1) % tabs.GetItemCount();
    tabs.SelectItem(nNext, true, true);
    EXPECT_EQ(tabs.GetSelectedIndex(), nNext);
    EXPECT_EQ(::GetFocus(), typing.m_hWnd) << "keys still go where the user types";
    typing.DestroyWindow();
}

TEST_F(ExtDynTabControlBarTest, WithOnePageHiddenTheOtherFillsTheContainerWithoutAStrip)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    ASSERT_TRUE(tabs.IsWindowVisible());
    m_frame.ShowControlBar(&m_panes[0], FALSE, FALSE);
    pContainer->OnPageVisibilityChanged(&m_panes[0]);
    Layout();
    // Alpha's tab stays, hidden, while the strip hides because only one tab is visible.
    ASSERT_EQ(tabs.GetItemCount(), 2) << "the hidden page keeps its tab";
    EXPECT_FALSE(tabs.IsWindowVisible());
    EXPECT_EQ(pContainer->GetSelectedPage(), &m_panes[1]);
    CRect rcClient;
    pContainer->GetClientRect(&rcClient);
    pContainer->ClientToScreen(&rcClient);
    // Bravo covers the container's whole client area, since no space is left for a strip.
    EXPECT_EQ(WindowRect(&m_panes[1]), rcClient);
}

TEST_F(ExtDynTabControlBarTest, HidingTheSelectedPageOfAFloatingContainerSelectsAnotherAndDropsTheStrip)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    // The whole container floats, with both pages, in a mini frame at 480, 300.
    ASSERT_TRUE(pContainer->FloatAt(480, 300, CBRS_ALIGN_TOP));
    Layout();
    ASSERT_TRUE(pContainer->IsFloating());
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    CExtControlBar* pSelected = pContainer->GetSelectedPage();
    ASSERT_TRUE(pSelected == &m_panes[0] || pSelected == &m_panes[1]);
    CExtControlBar* pOther = pSelected == &m_panes[0] ? &m_panes[1] : &m_panes[0];
    ASSERT_TRUE(tabs.IsWindowVisible());
    // Hiding the selected page must move the selection to the other page and hide the strip, which
    // has a single visible tab left.
    m_frame.ShowControlBar(pSelected, FALSE, FALSE);
    pContainer->OnPageVisibilityChanged(pSelected);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(pContainer->GetSelectedPage(), pOther);
    const int nHidden = tabs.FindBarItem(pSelected);
    ASSERT_GE(nHidden, 0) << "the hidden page keeps its tab";
    EXPECT_FALSE(tabs.GetItem(nHidden)->IsVisible());
    EXPECT_FALSE(tabs.IsWindowVisible());
}

// Without tabs the strip has nothing to measure but its own window, which
// the container sized from the strip height of the layout before.
TEST_F(ExtDynTabControlBarTest, AStripWithoutTabsKeepsItsHeightOverRepeatedLayouts)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    // Both tabs are removed while the pages stay in place, so the strip has no tab to measure.
    pContainer->RemoveBarItem(&m_panes[0]);
    pContainer->RemoveBarItem(&m_panes[1]);
    ASSERT_EQ(pContainer->m_wndTabs.GetItemCount(), 0);
    for (int i = 1; i <= 3; ++i)
    {
        // RepositionChild is called three times with -1 sizes. Each pass must give the same strip
        // height, so the height cannot drift from one layout to the next.
        pContainer->RepositionChild(-1, -1, false);
        EXPECT_EQ(WindowRect(&pContainer->m_wndTabs).Height(), 7) << "after layout " << i;
    }
}

TEST_F(ExtDynTabControlBarTest, DoubleClickingATabFloatsItsPage)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    // A remembered float position is set so that the double-click is expected to place Charlie's
    // mini frame with its top-left corner exactly at 480, 360.
    m_panes[2].m_ptFloatPos = CPoint(480, 360);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    const CPoint ptTab = TabPoint(tabs, 2);
    // The double-click goes straight to the strip's window, with no real input.
    tabs.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ptTab.x, ptTab.y));
    Layout();
    EXPECT_TRUE(m_panes[2].IsFloating());
    EXPECT_EQ(WindowRect(m_panes[2].GetParentFrame()).TopLeft(), CPoint(480, 360));
    EXPECT_EQ(Tabs(pContainer), (std::vector<CExtControlBar*>{&m_panes[1], &m_panes[0]}));
    // With one page left the container goes.
    const HWND hContainer = pContainer->m_hWnd;
    // After Charlie leaves, tab 1 is Alpha. Floating Alpha leaves Bravo alone, so the container
    // dissolves and Bravo takes back the top slot as a plain pane.
    const CPoint ptSecond = TabPoint(tabs, 1);
    tabs.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ptSecond.x, ptSecond.y));
    Layout();
    EXPECT_FALSE(::IsWindow(hContainer));
    EXPECT_EQ(TopSlot(), &m_panes[1]) << DumpDockLayout(&m_frame);
}

TEST_F(ExtDynTabControlBarTest, PreviewTabAloneLooksSelectedAndGoesWithTheTarget)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    CExtControlBar::InternalDraggingState_t state(&m_panes[2]);
    AimAtTab(state, pContainer, 1);
    // Drawing the outline with a tab-strip target adds a preview tab for Charlie at index 1. It is
    // counted with bExcludeTemporary false, and read as null when that flag is true.
    state.DrawTrackingOutline(false);
    // the previewed pane floats in no mini frame: nothing is hidden for it
    EXPECT_TRUE(m_frame.IsWindowVisible());
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetBarAt(1, false), &m_panes[2]);
    EXPECT_EQ(tabs.GetBarAt(1, true), nullptr);
    EXPECT_TRUE(tabs.HasTemporaryItems());
    // A new target takes the preview away.
    state.SetTarget(nullptr, false);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_FALSE(tabs.HasTemporaryItems());
}

TEST_F(ExtDynTabControlBarTest, TakingOverAStateOfAnotherTargetTakesThePreviewAway)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    CExtControlBar::InternalDraggingState_t state(&m_panes[2]);
    AimAtTab(state, pContainer, 1);
    state.DrawTrackingOutline(false);
    ASSERT_TRUE(tabs.HasTemporaryItems());
    // A copy with the same target but another index keeps the preview after Assign. A state aimed
    // at another pane with another drop kind takes the preview away, and its fields are copied
    // over.
    CExtControlBar::InternalDraggingState_t sameTarget(state);
    sameTarget.m_nTabIndex = 0;
    state.Assign(sameTarget);
    EXPECT_TRUE(tabs.HasTemporaryItems());
    EXPECT_EQ(state.m_nTabIndex, 0);
    CExtControlBar::InternalDraggingState_t otherTarget(&m_panes[2]);
    otherTarget.m_bEmpty = false;
    otherTarget.m_pTarget = &m_panes[1];
    otherTarget.m_eDropKind = 27;
    state.Assign(otherTarget);
    EXPECT_FALSE(tabs.HasTemporaryItems());
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(state.m_pTarget, &m_panes[1]);
    EXPECT_EQ(state.m_eDropKind, 27);
}

TEST_F(ExtDynTabControlBarTest, AnOleDragOverATabSelectsItAndIsRefused)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    tabs.SelectItem(0, true, true);
    const CPoint ptTab = TabPoint(tabs, 1);
    // The delay is saved here and put back before the checks that could fail, so no failure leaves
    // it changed for later tests.
    const int nSavedDelay = CExtControlBar::g_nTabHoverSelectDelay;
    // Past a delay the hover-select timer waits for the tab; none selects at once.
    EXPECT_EQ(tabs.m_dropTarget.OnDragEnter(&tabs, nullptr, 0, ptTab), DROPEFFECT_NONE);
    EXPECT_EQ(tabs.GetHoverSelectIndex(), 1);
    EXPECT_EQ(tabs.GetSelectedIndex(), 0);
    // The pending hover timer is cancelled so that the second call, with a zero delay, selects tab
    // 1 at once instead of waiting for the timer.
    tabs.SetHoverSelectTimer(-1, 0);
    CExtControlBar::g_nTabHoverSelectDelay = 0;
    EXPECT_EQ(tabs.m_dropTarget.OnDragOver(&tabs, nullptr, 0, ptTab), DROPEFFECT_NONE);
    CExtControlBar::g_nTabHoverSelectDelay = nSavedDelay;
    EXPECT_EQ(tabs.GetSelectedIndex(), 1);
    // Tab 1 is Alpha, so selecting it brings Alpha forward.
    EXPECT_EQ(pContainer->GetSelectedPage(), &m_panes[0]);
}

TEST_F(ExtDynTabControlBarTest, ScreenshotsOfTabbedContainersAndPreviews)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0, 2});
    ASSERT_NE(pContainer, nullptr);
    CPagePane& dragged = m_panes[3];
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // Each of the four themes floats Delta again. The previous pass ended with Delta as a page of
    // the container, as checked at the end of the loop.
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(dragged.FloatAt(560, 450, CBRS_ALIGN_TOP));
        Layout();
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        m_frame.SetForegroundWindow();
        m_frame.RedrawWindow(nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_frame.m_hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        kxgui::SaveArtifact(shot, std::string("docking-tabbed-") + ExtTestThemeName(nTheme) + ".png");

        // The preview is taken from inside the drag, the button still held.
        kxgui::PixelBuffer preview;
        bool bFrameShown = false;
        // The hook captures only once, at the first step where the strip shows a preview. It
        // redraws the frame and records whether the frame is visible during the drag.
        dragged.m_onDragStep = [&]()
        {
            if (!preview.IsEmpty() || !tabs.HasTemporaryItems())
                return;
            m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            bFrameShown = m_frame.IsWindowVisible() != FALSE;
            preview = kxgui::CaptureScreen(m_frame.m_hWnd);
        };
        CRect rcFloat = WindowRect(dragged.GetParentFrame());
        CPoint ptCaption(rcFloat.CenterPoint().x, rcFloat.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);
        m_frame.ScreenToClient(&ptCaption);
        CPoint ptTab = TabPoint(tabs, 1);
        tabs.ClientToScreen(&ptTab);
        m_frame.ScreenToClient(&ptTab);
        kxgui::InputScript input;
        // Escape is pressed while the button is still down. With marker docking, the existing
        // comment says the preview then stays as a real page.
        input.MoveTo(m_frame.m_hWnd, ptCaption)
            .ButtonDown()
            .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 10))
            .UntilMoveTaken("the first move taken by the drag's start detection")
            .MoveTo(m_frame.m_hWnd, ptTab + CSize(-3, 0))
            .MoveTo(m_frame.m_hWnd, ptTab)
            .Key(VK_ESCAPE)
            .ButtonUp();
        const int nFinished = dragged.m_nFinished;
        input.Play(80);
        ASSERT_TRUE(PumpUntil([&] { return dragged.m_nFinished > nFinished; }));
        input.Wait();
        dragged.m_onDragStep = nullptr;
        Layout();
        ASSERT_FALSE(preview.IsEmpty());
        EXPECT_TRUE(bFrameShown);
        kxgui::SaveArtifact(preview, std::string("docking-tab-preview-") + ExtTestThemeName(nTheme) + ".png");
        // marker docking has nothing to undo: the end of the drag keeps the
        // previewed tab as a page
        EXPECT_FALSE(tabs.HasTemporaryItems());
        EXPECT_EQ(dragged.GetTabbedContainer(), pContainer);
        EXPECT_EQ(tabs.GetBarAt(1, false), &dragged);
    }
}

TEST_F(ExtDynTabControlBarTest, AClickOnTheCaptionOfAContainerShowingNoPageFocusesTheContainer)
{
    CExtDynTabControlBar* pContainer = MakeTabs({2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    tabs.SelectItem(-1, false, false);
    Layout();
    ASSERT_EQ(pContainer->GetSelectedPage(), nullptr);
    ASSERT_FALSE(pContainer->m_rectCaption.IsRectEmpty());
    m_frame.SetFocus();
    // m_rectCaption is relative to the container's window, so adding the window's top-left corner
    // gives the caption's screen point.
    CPoint ptCaption = WindowRect(pContainer).TopLeft() + pContainer->m_rectCaption.CenterPoint();
    m_frame.ScreenToClient(&ptCaption);
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, ptCaption).ButtonDown().ButtonUp();
    input.Play();
    // The wait ends when the focus leaves the frame, which shows the click was handled. No drag
    // may be left running after it.
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != m_frame.m_hWnd; })) << "the click handled";
    input.Wait();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(CExtControlBar::GetDraggedBar(), nullptr);
    // the container takes the focus and, as every pane, passes it on to
    // its first child window
    EXPECT_EQ(::GetFocus(), ::GetWindow(pContainer->m_hWnd, GW_CHILD));
    EXPECT_EQ(pContainer->GetSelectedPage(), nullptr);
}

TEST_F(ExtDynTabControlBarTest, ErasingAPreviewShowsItAgainAtItsPlace)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    CExtControlBar::InternalDraggingState_t state(&m_panes[2]);
    AimAtTab(state, pContainer, 1);
    state.DrawTrackingOutline(false);
    // The outline is drawn and then erased. Afterwards exactly one preview tab must exist, at
    // index 1, and it must still map to Charlie.
    state.DrawTrackingOutline(true);
    int nTemporary = 0;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetBarAt(i, true) == nullptr)
        {
            ++nTemporary;
            EXPECT_EQ(i, 1);
        }
    EXPECT_EQ(nTemporary, 1);
    EXPECT_EQ(tabs.GetBarAt(1, false), &m_panes[2]);
    state.SetTarget(nullptr, false);
    EXPECT_FALSE(tabs.HasTemporaryItems());
}

TEST_F(ExtDynTabControlBarTest, APreviewTabStaysWhileTheCursorMovesWithinItsTab)
{
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CPagePane& dragged = m_panes[3];
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // Both docking styles are run, and style 1 is set back after the loop for the rest of the
    // test.
    for (int nStyle : {0, 1})
    {
        SCOPED_TRACE(nStyle == 0 ? "outline docking" : "marker docking");
        CExtControlBar::g_nDockingStyle = nStyle;
        ASSERT_TRUE(dragged.FloatAt(560, 450, CBRS_ALIGN_TOP));
        Layout();
        m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
        ASSERT_FALSE(tabs.HasTemporaryItems());
        ASSERT_TRUE(tabs.IsWindowVisible());
        // whether the strip shows a preview, at each step of the drag
        std::vector<std::pair<LONG, bool>> steps;
        // Each step records its screen x and whether a preview tab showed at that moment.
        dragged.m_onDragStep = [&] { steps.emplace_back(dragged.m_nStepX.load(), tabs.HasTemporaryItems()); };
        const CRect rcFloat = WindowRect(dragged.GetParentFrame());
        CPoint ptCaption(rcFloat.CenterPoint().x, rcFloat.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);
        m_frame.ScreenToClient(&ptCaption);
        // the second tab, away from the container's left strip
        CPoint ptTab = TabPoint(tabs, 1);
        ASSERT_GE(ptTab.x, 0) << "the tab shows";
        tabs.ClientToScreen(&ptTab);
        // xLast is the screen x of the last move, 2 pixels right of the tab's middle. Searching
        // from the end finds the last step taken there.
        const LONG xLast = ptTab.x + 2;
        m_frame.ScreenToClient(&ptTab);
        auto stepped = [&dragged] { return dragged.StepAtCursor(); };
        kxgui::InputScript input;
        input.MoveTo(m_frame.m_hWnd, ptCaption)
            .ButtonDown()
            .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 5))
            .UntilMoveTaken("the first move taken by the drag's start detection")
            .MoveTo(m_frame.m_hWnd, ptCaption + CSize(0, 10))
            .Until(stepped, "the drag's first step")
            .MoveTo(m_frame.m_hWnd, ptTab)
            .Until(stepped, "the step onto the tab")
            .MoveTo(m_frame.m_hWnd, ptTab + CSize(2, 0))
            .Until(stepped, "the step within the tab")
            .Key(VK_ESCAPE)
            .ButtonUp();
        const int nFinished = dragged.m_nFinished;
        input.Play(60);
        ASSERT_TRUE(PumpUntil([&] { return dragged.m_nFinished > nFinished; }));
        input.Wait();
        dragged.m_onDragStep = nullptr;
        Layout();
        const auto itLast =
            std::find_if(steps.rbegin(), steps.rend(), [&](const auto& step) { return step.first == xLast; });
        ASSERT_NE(itLast, steps.rend()) << "a step within the tab";
        EXPECT_TRUE(itLast->second) << "the preview tab is still there";
        // Only the outline style is checked for what the cancel leaves behind.
        if (nStyle == 0)
        {
            // a cancelled outline drag leaves no preview behind
            EXPECT_FALSE(tabs.HasTemporaryItems());
            EXPECT_NE(dragged.GetTabbedContainer(), pContainer);
        }
    }
    CExtControlBar::g_nDockingStyle = 1;
}

TEST_F(ExtDynTabControlBarTest, ANewPageTitleReachesItsTabTheContainerAndTheFloatingCaption)
{
    CExtDynTabControlBar* pContainer = MakeTabs({2});
    ASSERT_NE(pContainer, nullptr);
    const int nCharlie = pContainer->m_wndTabs.FindBarItem(&m_panes[2]);
    ASSERT_GE(nCharlie, 0);
    // The tab's extent is measured before and after renaming. It must grow by more than 40 pixels
    // for the longer text.
    const int nBefore = ExtTabItemExtent(pContainer->m_wndTabs, nCharlie);
    ASSERT_GT(nBefore, 0);
    m_panes[2].SetWindowText("Charlie with a much longer title");
    kxgui::PumpUntilIdle();
    EXPECT_GT(ExtTabItemExtent(pContainer->m_wndTabs, nCharlie), nBefore + 40) << "the tab grows with its text";

    CExtControlBar* pSelected = pContainer->GetSelectedPage();
    ASSERT_NE(pSelected, nullptr);
    // Renaming the selected page must change the container's own window text.
    pSelected->SetWindowText("Selected page renamed");
    kxgui::PumpUntilIdle();
    CString sText;
    pContainer->GetWindowText(sText);
    EXPECT_STREQ(sText, "Selected page renamed");

    // a floating pane's frame takes the title for its caption
    ASSERT_TRUE(m_panes[3].FloatAt(500, 300, CBRS_ALIGN_TOP));
    Layout();
    CFrameWnd* pFloatingFrame = m_panes[3].GetParentFrame();
    ASSERT_NE(pFloatingFrame, &m_frame);
    m_panes[3].SetWindowText("Delta renamed");
    kxgui::PumpUntilIdle();
    pFloatingFrame->GetWindowText(sText);
    EXPECT_STREQ(sText, "Delta renamed");
    // The floating frame is raised without being activated, so the screenshots show it above the
    // main frame.
    pFloatingFrame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    kxgui::PumpUntilIdle();
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "tabbed-and-floating-renamed.png");
    kxgui::SaveArtifact(kxgui::CaptureScreen(pFloatingFrame->m_hWnd, false), "floating-renamed.png");
}

TEST_F(ExtDynTabControlBarTest, EscapeDuringAPageDragPutsItsTabBackWhereItWasAndSelectsIt)
{
    // In outline docking the cancel undoes the drag, which the checks below rely on.
    CExtControlBar::g_nDockingStyle = 0; // outline: a cancel undoes the drag
    CExtDynTabControlBar* pContainer = MakeTabs({2, 3});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    const int nDelta = tabs.FindBarItem(&m_panes[3]);
    ASSERT_GE(nDelta, 0);
    // Bravo is selected so that Delta, the dragged page, is not. The cancel must then select Delta
    // when it returns.
    tabs.SelectItem(tabs.FindBarItem(&m_panes[1]), true, true);
    ASSERT_NE(tabs.GetSelectedIndex(), nDelta);
    const CPoint ptTab = TabPoint(tabs, nDelta);
    const std::vector<CExtControlBar*> arrTabsBefore = Tabs(pContainer);

    bool bEscapeSent = false;
    // The hook sends Escape at the first step only, after which the drag ends by itself.
    m_panes[3].m_onDragStep = [&]
    {
        // Escape once the drag shows, and only once
        if (bEscapeSent)
            return;
        bEscapeSent = true;
        kxgui::InputScript key;
        key.Key(VK_ESCAPE);
        key.Send();
    };
    kxgui::InputScript input;
    // The script never releases the button. The release is sent after the drag has ended, so that
    // the cancel and not a drop ends the drag.
    input.MoveTo(tabs.m_hWnd, ptTab)
        .ButtonDown()
        .MoveTo(tabs.m_hWnd, ptTab + CSize(0, 12))
        .MoveTo(tabs.m_hWnd, ptTab + CSize(40, 90))
        .MoveTo(tabs.m_hWnd, ptTab + CSize(60, 120));
    input.Play(80);
    ASSERT_TRUE(PumpUntil([&] { return m_panes[3].m_nFinished > 0; })) << "the drag of the page ending";
    input.Wait();
    kxgui::InputScript release;
    release.ButtonUp();
    release.Send();
    Layout();

    EXPECT_TRUE(bEscapeSent);
    EXPECT_EQ(m_panes[3].GetTabbedContainer(), pContainer);
    EXPECT_EQ(tabs.FindBarItem(&m_panes[3]), nDelta);
    EXPECT_EQ(tabs.GetSelectedIndex(), nDelta) << "the page comes back selected";
    // The drag-out index goes back to -1 and no temporary tab remains, leaving the tab order
    // exactly as it was before the drag.
    EXPECT_EQ(tabs.m_nDragOutTabIndex, -1);
    EXPECT_FALSE(tabs.HasTemporaryItems());
    EXPECT_EQ(Tabs(pContainer), arrTabsBefore);
}

TEST_F(ExtDynTabControlBarTest, AClickOnTheContainersCaptionFocusesTheShownPagesContent)
{
    CExtDynTabControlBar* pContainer = MakeTabs({2});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    tabs.SelectItem(tabs.FindBarItem(&m_panes[2]), true, true);
    Layout();
    ASSERT_EQ(pContainer->GetSelectedPage(), &m_panes[2]);
    ASSERT_FALSE(pContainer->m_rectCaption.IsRectEmpty());
    m_frame.SetFocus();
    CPoint ptCaption = WindowRect(pContainer).TopLeft() + pContainer->m_rectCaption.CenterPoint();
    m_frame.ScreenToClient(&ptCaption);
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, ptCaption).ButtonDown().ButtonUp();
    input.Play();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != m_frame.m_hWnd; })) << "the click handled";
    input.Wait();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(CExtControlBar::GetDraggedBar(), nullptr);
    EXPECT_EQ(::GetFocus(), m_panes[2].m_child.m_hWnd);
}

// The strip's first question about a dragged tab starts its page's drag;
// its reordering step never moves a page or its tab.
TEST_F(ExtDynTabControlBarTest, OnlyTheStripsDragQuestionStartsThePagesDrag)
{
    CExtControlBar::g_nDockingStyle = 0;
    CExtDynTabControlBar* pContainer = MakeTabs({0});
    ASSERT_NE(pContainer, nullptr);
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // Tab 0 is Bravo, and GetBarAt with bExcludeTemporary true must return the real page.
    auto* pPage = static_cast<CPagePane*>(tabs.GetBarAt(0, true));
    ASSERT_NE(pPage, nullptr);
    const std::vector<CExtControlBar*> arrTabs = Tabs(pContainer);
    struct Case
    {
        const char* what;
        std::function<bool()> call;
        bool bAnswer;
        int nDrags;
    };
    // TrackItemDrag must answer false and start no drag. CanDragItem must answer true, with
    // exactly one drag of the page finished.
    const Case cases[] = {
        {"TrackItemDrag", [&] { return tabs.TrackItemDrag(0); }, false, 0},
        {"CanDragItem", [&] { return tabs.CanDragItem(0); }, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // a drag that starts ends at its first message
        pPage->PostMessage(WM_CANCELMODE);
        const int nFinished = pPage->m_nFinished;
        EXPECT_EQ(c.call(), c.bAnswer);
        EXPECT_EQ(pPage->m_nFinished - nFinished, c.nDrags);
        kxgui::PumpUntilIdle();
        EXPECT_EQ(CExtControlBar::GetDraggedBar(), nullptr);
        // In both cases the container is still in the top slot and its tabs are in the same order.
        ASSERT_EQ(TopContainer(), pContainer);
        EXPECT_EQ(Tabs(pContainer), arrTabs);
        EXPECT_EQ(tabs.m_nDragOutTabIndex, -1);
    }
}

} // namespace
