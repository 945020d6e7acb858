// Tool bars moved with the mouse in the frame's outer dock bars: pressed on
// their gripper, they float at once with Ctrl, slide along their row, pass a
// neighbour, join a row with room and swap places with a full row.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace dock_fixed_drop_test
{

const UINT kIdTool = AFX_IDW_CONTROLBAR_FIRST + 60;
const char* const kProfile = "tool-bar-drag-test";

CRect WindowRect(const CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

// A tool bar that notes what each step of a drag of it left behind.
class CDragToolBar : public CExtToolControlBar
{
public:
    struct Step
    {
        bool bFloating;
        int nShift;
        CRect rcWindow;
        CPoint ptCursor;
    };
    bool HandleMouseMove(UINT nFlags, POINT ptClient) override
    {
        // The point the step works with, not where the cursor is by now: on
        // a busy machine the played input has moved on before the step runs.
        CPoint ptScreen = ptClient;
        ClientToScreen(&ptScreen);
        const bool bResult = CExtToolControlBar::HandleMouseMove(nFlags, ptClient);
        if (m_bDragging)
        {
            m_arrSteps.push_back({IsFloating(), g_DragStateShown.m_nShift, WindowRect(this), ptScreen});
            m_nReached = Pack(ptScreen);
        }
        return bResult;
    }
    void StopDragging(bool bCancel) override
    {
        CExtToolControlBar::StopDragging(bCancel);
        m_bStopped = true;
    }
    bool DefersWindowUpdate() const override { return m_bDefersUpdate; }
    bool m_bDefersUpdate = false;
    // Whether the drag's latest step was at this screen point; read by the
    // thread that plays the input.
    bool Reached(CPoint ptScreen) const { return m_nReached == Pack(ptScreen) || m_bStopped; }
    void ResetDrag()
    {
        m_arrSteps.clear();
        m_bStopped = false;
        m_nReached = ~uint64_t(0);
    }
    std::vector<Step> m_arrSteps;
    std::atomic<bool> m_bStopped{false};

private:
    static uint64_t Pack(CPoint pt) { return uint64_t(uint32_t(pt.x)) << 32 | uint32_t(pt.y); }
    std::atomic<uint64_t> m_nReached{~uint64_t(0)};
};

// A pane that notes each layout of its row: whether the watched bar shared
// the row then, and whether the frame's layout asked for it.
class CRowPane : public CExtControlBar
{
public:
    struct RowLayout
    {
        bool bWithWatched;
        bool bInFrameLayout;
    };
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override
    {
        if (nLength < 0 && (nMode & (LM_HORZDOCK | LM_VERTDOCK)) != 0 && m_pDockBar != nullptr && m_pWatched != nullptr)
            m_arrLayouts.push_back({SharesRowWith(m_pWatched), m_pDockSite->m_bInRecalcLayout != FALSE});
        return CExtControlBar::CalcDynamicLayout(nLength, nMode);
    }
    bool SharesRowWith(CControlBar* pBar) const
    {
        CArray<CControlBar*, CControlBar*> arrRow;
        CollectRowBars(arrRow);
        for (INT_PTR i = 0; i < arrRow.GetSize(); ++i)
            if (arrRow[i] == pBar)
                return true;
        return false;
    }
    CControlBar* m_pWatched = nullptr;
    std::vector<RowLayout> m_arrLayouts;
};

class ExtDockFixedDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CExtControlBar::g_nDockingStyle = 0;
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 700, 400)));
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_frame.m_hWnd));
        static const char* const kNames[] = {"Alpha", "Bravo", "Charlie"};
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(m_tools[i].Create(kNames[i], &m_frame, kIdTool + i,
                                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS));
            ASSERT_TRUE(m_tools[i].LoadToolBarResource(128));
            m_tools[i].EnableDocking(CBRS_ALIGN_ANY);
        }
        // Alpha and Bravo share the first row, a little apart; Charlie has
        // the second row to itself.
        m_frame.DockControlBar(&m_tools[0], AFX_IDW_DOCKBAR_TOP);
        Layout();
        CRect rc = WindowRect(&m_tools[0]);
        rc.OffsetRect(rc.Width() + 10, 0);
        m_frame.DockControlBar(&m_tools[1], AFX_IDW_DOCKBAR_TOP, &rc);
        Layout();
        rc = WindowRect(&m_tools[0]);
        rc.OffsetRect(0, rc.Height() + 4);
        m_frame.DockControlBar(&m_tools[2], AFX_IDW_DOCKBAR_TOP, &rc);
        Layout();
        ASSERT_EQ(TopRows(), "row 59452 59453\nrow 59454\n");
        // A docked tool bar is dragged by its gripper, which its non-client
        // area holds left of the buttons.
        for (CDragToolBar& bar : m_tools)
        {
            ASSERT_TRUE(bar.HasGripper());
            CRect rcClient;
            bar.GetClientRect(&rcClient);
            bar.ClientToScreen(&rcClient);
            ASSERT_GT(rcClient.left, GripperPoint(bar).x);
        }
    }
    void TearDown() override
    {
        CExtControlBar::g_nDockingStyle = -1;
        m_frame.DestroyWindow();
        g_CmdManager->ResetProfile(kProfile);
        kxgui::PumpUntilIdle();
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // The rows of the frame's outer top dock bar.
    std::string TopRows()
    {
        const std::string sLayout = DumpDockLayout(&m_frame);
        const std::string sTop = "top 59419 circle 0 CExtDockOuterBar\n";
        const size_t nStart = sLayout.find(sTop);
        const size_t nEnd = sLayout.find("bottom ");
        if (nStart == std::string::npos || nEnd == std::string::npos)
            return sLayout;
        std::string sRows = sLayout.substr(nStart + sTop.size(), nEnd - nStart - sTop.size());
        for (size_t n = sRows.find("  row"); n != std::string::npos; n = sRows.find("  row", n))
            sRows.erase(n, 2);
        return sRows;
    }
    // A point on the bar's gripper, in screen coordinates.
    static CPoint GripperPoint(CDragToolBar& bar)
    {
        const CRect rcWindow = WindowRect(&bar);
        return rcWindow.TopLeft() + bar.m_rectCaption.CenterPoint();
    }
    // Presses the bar's gripper, moves the cursor through the screen points
    // (pressing Ctrl after the first one when asked: the system forgets a
    // modifier held over a button press under Wine) and releases the button,
    // which ends the drag loop. Each point goes out once the drag has taken
    // its step at the one before, so none is skipped on a busy machine.
    bool Drag(CDragToolBar& bar, const std::vector<CPoint>& arrPoints, bool bCtrl = false)
    {
        bar.ResetDrag();
        const HWND hFrame = m_frame.m_hWnd;
        auto client = [&](CPoint pt)
        {
            m_frame.ScreenToClient(&pt);
            return pt;
        };
        kxgui::InputScript input;
        // A first move after the press only shows where the cursor went:
        // the drag starts with the move after it.
        const CPoint ptGrip = GripperPoint(bar);
        input.MoveTo(hFrame, client(ptGrip)).ButtonDown().MoveTo(hFrame, client(ptGrip + CSize(0, 1)));
        for (const CPoint& pt : arrPoints)
        {
            input.MoveTo(hFrame, client(pt));
            // Where the cursor came to rest: the screen's edge stops it, and
            // the system rounds the point it was sent to.
            input.Until(
                [&bar]
                {
                    CPoint ptCursor;
                    return ::GetCursorPos(&ptCursor) && bar.Reached(ptCursor);
                },
                "the drag's step near " + std::to_string(pt.x) + "," + std::to_string(pt.y));
            if (bCtrl && &pt == &arrPoints.front())
                input.KeyDown(VK_CONTROL);
        }
        input.ButtonUp();
        if (bCtrl)
            input.KeyUp(VK_CONTROL);
        input.Play(60);
        const bool bStopped = PumpUntil([&] { return bar.m_bStopped.load(); });
        input.Wait();
        Layout();
        return bStopped;
    }
    // Dispatches what played input brings, one message at a time, until the
    // condition holds; false when it did not within a few seconds.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        return done() || kxgui::PumpUntilMessage([&done](const MSG&) { return done(); });
    }

    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CDragToolBar m_tools[3];
};

TEST_F(ExtDockFixedDropTest, MovesWithinTwoPixelsOfTheRowEdgeSlideTheBar)
{
    // Alpha is dragged a little along its row, then to a point given by its
    // distance from the row's top edge; the cases run in this order, the
    // last one taking Alpha out of the row.
    struct Case
    {
        int nFromTop; // -1: the row's bottom edge
        bool bSlides;
        const char* pszRows;
    } cases[] = {
        {2, true, "row 59452 59453\nrow 59454\n"},
        {-1, true, "row 59452 59453\nrow 59454\n"},
        {1, false, "row 59452\nrow 59453\nrow 59454\n"},
    };
    CDragToolBar& alpha = m_tools[0];
    for (const Case& c : cases)
    {
        const CRect rcBefore = WindowRect(&alpha);
        CRect rcRow;
        rcRow.UnionRect(rcBefore, WindowRect(&m_tools[1]));
        const CPoint ptGrip = GripperPoint(alpha);
        const int y = c.nFromTop < 0 ? rcRow.bottom : rcRow.top + c.nFromTop;
        ASSERT_TRUE(Drag(alpha, {ptGrip + CSize(3, 0), CPoint(ptGrip.x + 9, y)})) << c.nFromTop;
        EXPECT_EQ(TopRows(), c.pszRows) << c.nFromTop;
        ASSERT_FALSE(alpha.m_arrSteps.empty());
        const CDragToolBar::Step& first = alpha.m_arrSteps.front();
        const CDragToolBar::Step& last = alpha.m_arrSteps.back();
        if (c.bSlides)
        {
            // The bar follows the cursor along the row and stays in it.
            EXPECT_EQ(last.nShift, 1) << c.nFromTop;
            EXPECT_EQ(last.rcWindow, first.rcWindow + CSize(last.ptCursor.x - first.ptCursor.x, 0)) << c.nFromTop;
            EXPECT_EQ(WindowRect(&alpha).top, rcBefore.top) << c.nFromTop;
        }
        else
            EXPECT_EQ(last.nShift, 0);
    }
}

TEST_F(ExtDockFixedDropTest, AHiddenDockBarTakesABarWithin18PixelsOfItsZoneAtTheFramesEdge)
{
    // With the bottom dock bar hidden, its zone is the 12 pixels above the
    // frame's bottom edge with its 2-pixel border, and a point up to 18
    // pixels beyond it still docks there. Each case drags its own bar off
    // the top through the frame's middle, where it floats.
    const CRect rcFrame = WindowRect(&m_frame);
    CControlBar* pBottom = m_frame.GetControlBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(pBottom, nullptr);
    pBottom->ShowWindow(SW_HIDE);
    Layout();
    ASSERT_FALSE(pBottom->IsWindowVisible());
    struct Case
    {
        int nAboveBottom;
        bool bDocks;
    } cases[] = {{29, false}, {28, true}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.nAboveBottom);
        CDragToolBar& bar = m_tools[i == 0 ? 0 : 2];
        const CPoint ptMiddle = rcFrame.CenterPoint();
        ASSERT_TRUE(Drag(bar, {ptMiddle, CPoint(ptMiddle.x, rcFrame.bottom - c.nAboveBottom)}));
        ASSERT_GE(bar.m_arrSteps.size(), 2u);
        EXPECT_TRUE(std::any_of(bar.m_arrSteps.begin(), bar.m_arrSteps.end(),
                                [](const CDragToolBar::Step& step) { return step.bFloating; }))
            << "the frame's middle is beyond every zone";
        EXPECT_EQ(bar.IsFloating(), !c.bDocks);
        EXPECT_EQ(bar.GetDockBarCtrlId(), static_cast<UINT>(c.bDocks ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_FLOAT));
    }
}

TEST_F(ExtDockFixedDropTest, CtrlFloatsTheBarAtOnce)
{
    CDragToolBar& alpha = m_tools[0];
    const CPoint ptGrip = GripperPoint(alpha);
    // Ctrl goes down while the cursor rests over the row.
    ASSERT_TRUE(Drag(alpha, {ptGrip + CSize(12, 0), ptGrip + CSize(12, 0)}, true));
    ASSERT_FALSE(alpha.m_arrSteps.empty());
    EXPECT_FALSE(alpha.m_arrSteps.front().bFloating);
    const CPoint ptRest = alpha.m_arrSteps.front().ptCursor;
    bool bFloated = false;
    for (const CDragToolBar::Step& step : alpha.m_arrSteps)
        if (step.bFloating)
        {
            bFloated = true;
            EXPECT_EQ(step.ptCursor, ptRest);
            break;
        }
    EXPECT_TRUE(bFloated);
    ASSERT_TRUE(alpha.IsFloating());
    // The floating frame comes up under the cursor; the row keeps Bravo.
    EXPECT_TRUE(WindowRect(alpha.GetParentFrame()).PtInRect(ptRest));
    EXPECT_EQ(TopRows(), "row [59452] 59453\nrow 59454\n");
}

TEST_F(ExtDockFixedDropTest, DraggingPastTheNeighboursEndSwapsTheirOrder)
{
    CDragToolBar& bravo = m_tools[1];
    const CPoint ptGrip = GripperPoint(bravo);
    const int nToAlpha = WindowRect(&bravo).left - WindowRect(&m_tools[0]).left;
    // First up to Alpha, then beyond its start.
    ASSERT_TRUE(Drag(bravo, {ptGrip + CSize(-4, 0), ptGrip + CSize(-12, 0), ptGrip + CSize(-nToAlpha - 20, 0)}));
    EXPECT_EQ(TopRows(), "row 59453 59452\nrow 59454\n");
    EXPECT_LT(WindowRect(&bravo).left, WindowRect(&m_tools[0]).left);
}

TEST_F(ExtDockFixedDropTest, DraggingOntoARowWithRoomJoinsIt)
{
    CDragToolBar& charlie = m_tools[2];
    const CPoint ptGrip = GripperPoint(charlie);
    const CRect rcBravo = WindowRect(&m_tools[1]);
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "tool-bar-drag-join-before.png");
    ASSERT_TRUE(Drag(charlie, {ptGrip + CSize(4, 0), CPoint(rcBravo.right + 30, rcBravo.CenterPoint().y)}));
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "tool-bar-drag-join-after.png");
    EXPECT_EQ(TopRows(), "row 59452 59453 59454\n");
    EXPECT_EQ(WindowRect(&charlie).top, rcBravo.top);
    EXPECT_GE(WindowRect(&charlie).left, WindowRect(&m_tools[1]).right);
}

// A bar that defers its window updates joins no row: it swaps places with
// the row it is dragged onto.
TEST_F(ExtDockFixedDropTest, ADeferringBarSwapsRowsInsteadOfJoining)
{
    CDragToolBar& charlie = m_tools[2];
    charlie.m_bDefersUpdate = true;
    const CPoint ptGrip = GripperPoint(charlie);
    const CRect rcBravo = WindowRect(&m_tools[1]);
    ASSERT_TRUE(Drag(charlie, {ptGrip + CSize(4, 0), CPoint(rcBravo.right + 30, rcBravo.CenterPoint().y)}));
    EXPECT_EQ(TopRows(), "row 59454\nrow 59452 59453\n");
}

// A bar that defers its window updates, dragged onto another side into a
// pane's row, has that row laid out again as soon as it joins it, before the
// frame lays itself out.
TEST_F(ExtDockFixedDropTest, ADeferringBarJoiningAPanesRowHasTheRowLaidOut)
{
    // tall enough for the pane and the bar in one column
    m_frame.MoveWindow(0, 0, 700, 700);
    CRowPane pane;
    ASSERT_TRUE(pane.Create("Pane", &m_frame, kIdTool + 5, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    pane.EnableDocking(CBRS_ALIGN_ANY);
    pane.m_sizeDockedV = CSize(120, 200);
    static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_LEFT))->DockControlBar(&pane, nullptr);
    Layout();
    ASSERT_NE(DumpDockLayout(&m_frame).find("left 59420 circle 0 CExtDockOuterBar\n  row 59457\n"), std::string::npos)
        << DumpDockLayout(&m_frame);
    CDragToolBar& charlie = m_tools[2];
    charlie.m_bDefersUpdate = true;
    pane.m_pWatched = &charlie;
    const CRect rcPane = WindowRect(&pane);
    ASSERT_TRUE(Drag(charlie, {GripperPoint(charlie) + CSize(4, 0), rcPane.CenterPoint()}));
    ASSERT_TRUE(pane.SharesRowWith(&charlie)) << DumpDockLayout(&m_frame);
    // the pane, then the bar, down to the dock bar's end
    const CRect rcDock = WindowRect(m_frame.GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(WindowRect(&pane).top, rcDock.top);
    EXPECT_EQ(WindowRect(&charlie).top, WindowRect(&pane).bottom);
    EXPECT_EQ(WindowRect(&charlie).bottom, rcDock.bottom);
    const auto joined = std::find_if(pane.m_arrLayouts.begin(), pane.m_arrLayouts.end(),
                                     [](const CRowPane::RowLayout& layout) { return layout.bWithWatched; });
    ASSERT_NE(joined, pane.m_arrLayouts.end());
    EXPECT_FALSE(joined->bInFrameLayout) << "the row laid out when the bar joined it";
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "tool-bar-drag-deferring-into-pane-row.png");
}

TEST_F(ExtDockFixedDropTest, DraggingOntoAFullRowSwapsTheRows)
{
    // So narrow that no row has room for another bar.
    m_frame.MoveWindow(0, 0, 150, 400);
    Layout();
    ASSERT_EQ(TopRows(), "row 59452 59453\nrow 59454\n");
    CDragToolBar& charlie = m_tools[2];
    const CPoint ptGrip = GripperPoint(charlie);
    const CRect rcAlpha = WindowRect(&m_tools[0]);
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "tool-bar-drag-swap-before.png");
    ASSERT_TRUE(Drag(charlie, {ptGrip + CSize(4, 0), CPoint(ptGrip.x + 4, rcAlpha.CenterPoint().y)}));
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "tool-bar-drag-swap-after.png");
    EXPECT_EQ(TopRows(), "row 59454\nrow 59452 59453\n");
    EXPECT_EQ(WindowRect(&charlie).top, rcAlpha.top);
}

TEST_F(ExtDockFixedDropTest, AStoredPlaceIsKeptUnlessItsOwnRectangleNoLongerFitsTheDockBar)
{
    // Alpha and Bravo alone in the top dock bar: Alpha is as high as its
    // client area.
    m_frame.ShowControlBar(&m_tools[2], FALSE, FALSE);
    Layout();
    CDragToolBar& alpha = m_tools[0];
    auto* pTop = static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP));
    CRect rcClient;
    pTop->GetClientRect(&rcClient);
    CRect rcBar = WindowRect(&alpha);
    pTop->ScreenToClient(&rcBar);
    ASSERT_GE(rcBar.Height(), rcClient.Height());
    CExtControlBar::OuterPositionData_t* pPos = alpha.GetOuterPosition();
    ASSERT_NE(pPos, nullptr);
    alpha.m_ptGrabDockedH = CPoint(0, 0);
    const int nStep = 10;
    struct Case
    {
        const char* pszWhat;
        CRect rcStored;
        bool bReset;
    } const cases[] = {
        // a place of its own, smaller than the dock bar: it moves by the step
        {"kept", CRect(rcBar.left + 4, 1, rcBar.right + 4, rcClient.bottom - 1), false},
        // wider than the dock bar: it starts again from the bar
        {"reset", CRect(0, 1, rcClient.right + 10, rcClient.bottom - 1), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        pPos->Reset();
        pPos->m_nOrder = 2;
        pPos->m_dwExtra = 0;
        pPos->m_rcBar = c.rcStored;
        pPos->m_nExtentH = rcBar.Width();
        pPos->m_nExtentV = rcBar.Height();
        const CRect rcNow = WindowRect(&alpha);
        CRect rcNowInDockBar = rcNow;
        pTop->ScreenToClient(&rcNowInDockBar);
        CExtControlBar::InternalDraggingState_t state(&alpha);
        ASSERT_TRUE(state.TryDockFixedBar(CPoint(rcNow.left + nStep, rcNow.CenterPoint().y), pTop));
        EXPECT_EQ(pPos->m_rcBar.left, (c.bReset ? rcNowInDockBar.left : c.rcStored.left) + nStep);
        Layout();
    }
}

} // namespace
