// Row and in-row resizing with real input: the splitter strips move the
// rows and shares, never past a neighbour's minimum, and Esc applies nothing;
// a press on a strip gives the pane the focus unless it resizes the row.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "tests/support/toolkit/ExtCapturingSink.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>

namespace control_bar_resizing_test
{

const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 74;
const UINT kIdTool = AFX_IDW_CONTROLBAR_FIRST + 79;
const char* const kProfile = "in-row-resizing-test";

// Counts the tracking lines it draws, for input that waits on them, and
// when asked shoots the frame with each in-row line it draws.
class CLinePane : public CExtControlBar
{
public:
    std::atomic<int> m_nLinesDrawn{0};
    bool m_bShootLines = false;
    kxgui::PixelBuffer m_lastLineShot;

protected:
    void DrawRowResizingLine(bool bErase) override
    {
        CExtControlBar::DrawRowResizingLine(bErase);
        m_nLinesDrawn += bErase ? 0 : 1;
    }
    void DrawInRowResizingLine(bool bErase) override
    {
        CExtControlBar::DrawInRowResizingLine(bErase);
        m_nLinesDrawn += bErase ? 0 : 1;
        if (m_bShootLines && !bErase)
            m_lastLineShot = kxgui::CaptureScreen(GetParentFrame()->m_hWnd, false);
    }
};

// Shares its row live, and refuses its trailing edge when asked to.
class CLiveSharePane : public CExtControlBar
{
public:
    bool m_bRefuseTrailing = false;

    bool IsLiveInRowResizing() const override { return true; }
    bool CanResizeTrailingEdge() const override
    {
        return !m_bRefuseTrailing && CExtControlBar::CanResizeTrailingEdge();
    }
};

class ExtControlBarResizingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 900, 700)));
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(m_panes[i].Create("Pane", &m_frame, kIdPane + i, WS_CHILD | WS_VISIBLE | CBRS_TOP));
            m_panes[i].EnableDocking(CBRS_ALIGN_ANY);
            m_panes[i].m_sizeDockedH = CSize(400, 150);
        }
        m_pTop = static_cast<CExtDockBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))->GetCircleDockBar(1);
    }
    void TearDown() override
    {
        if (m_bProfile)
            g_CmdManager->ResetProfile(kProfile);
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // A point of a bar's strip (window coordinates) in the frame's client area.
    POINT StripPoint(CExtControlBar& bar, const CRect& rcStrip, int dx, int dy)
    {
        CRect rcWindow;
        bar.GetWindowRect(&rcWindow);
        CPoint pt = rcWindow.TopLeft() + rcStrip.CenterPoint() + CSize(dx, dy);
        m_frame.ScreenToClient(&pt);
        return pt;
    }
    // Presses on the strip, moves by (dx, dy), optionally presses Esc, and
    // releases; returns when the tracking loop is over.
    void DragStrip(CExtControlBar& bar, const CRect& rcStrip, int dx, int dy, bool bEscape)
    {
        kxgui::InputScript input;
        input.MoveTo(m_frame.m_hWnd, StripPoint(bar, rcStrip, 0, 0))
            .ButtonDown()
            .MoveTo(m_frame.m_hWnd, StripPoint(bar, rcStrip, dx / 2, dy / 2))
            .MoveTo(m_frame.m_hWnd, StripPoint(bar, rcStrip, dx, dy));
        if (bEscape)
            input.Key(VK_ESCAPE);
        input.ButtonUp();
        input.Play();
        const HWND hWndBar = bar.m_hWnd;
        EXPECT_TRUE(kxgui::PumpUntilMessage([hWndBar](const MSG& msg)
                                            { return msg.message == WM_NCLBUTTONDOWN && msg.hwnd == hWndBar; }))
            << "the press on the strip that runs the resizing loop";
        input.Wait();
        kxgui::PumpUntilIdle();
        Layout();
    }
    // A tool bar with the test resource's buttons, ready to dock; their
    // commands live in a profile of the frame's for the test's length.
    bool CreateToolBar(CExtToolControlBar& tool, DWORD dwStyle)
    {
        if (!m_bProfile)
            m_bProfile = g_CmdManager->SetupProfile(kProfile, m_frame.m_hWnd);
        if (!m_bProfile || !tool.Create("Tools", &m_frame, kIdTool, WS_CHILD | WS_VISIBLE | CBRS_TOP | dwStyle) ||
            !tool.LoadToolBarResource(128))
            return false;
        tool.EnableDocking(CBRS_ALIGN_ANY);
        return true;
    }
    static int Thickness(CWnd& wnd)
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        return rc.Height();
    }
    static int Extent(CWnd& wnd)
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        return rc.Width();
    }

    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CLinePane m_panes[2];
    CExtDockBar* m_pTop = nullptr;
    bool m_bProfile = false;
};

TEST_F(ExtControlBarResizingTest, RowStripMovesTheRowBoundary)
{
    m_pTop->DockControlBar(&m_panes[0], nullptr);
    m_pTop->DockControlBarInNewRow(&m_panes[0], &m_panes[1], false);
    Layout();
    ASSERT_FALSE(m_panes[0].m_rectRowSplitter.IsRectEmpty());
    const int nFirst = Thickness(m_panes[0]);
    const int nSecond = Thickness(m_panes[1]);

    DragStrip(m_panes[0], m_panes[0].m_rectRowSplitter, 0, 20, false);
    EXPECT_EQ(Thickness(m_panes[0]), nFirst + 20);
    EXPECT_EQ(Thickness(m_panes[1]), nSecond - 20);
    EXPECT_FALSE(m_panes[0].IsRowResizing());
    EXPECT_NE(::GetCapture(), m_panes[0].m_hWnd);

    // far down: the row ends where the line was released; the next row,
    // which cannot give that much, stays at its minimum and the dock area
    // grows by the difference
    const int nGrown = Thickness(m_panes[0]);
    const int nTotal = nGrown + Thickness(m_panes[1]);
    DragStrip(m_panes[0], m_panes[0].m_rectRowSplitter, 0, 300, false);
    EXPECT_EQ(Thickness(m_panes[0]), nGrown + 300);
    // (a horizontal row is never thinner than the pane's minimal width)
    EXPECT_EQ(Thickness(m_panes[1]), m_panes[1].GetMinimalWidth());
    EXPECT_GT(Thickness(m_panes[0]) + Thickness(m_panes[1]), nTotal);

    // each line drawn was erased again
    int nDrawn = 0;
    for (const CTestDockFrame::TrackedAreaRecord& rec : m_frame.m_arrTrackedAreas)
    {
        EXPECT_EQ(rec.nShape, 0);
        nDrawn += (rec.nFlags & 1) != 0 ? -1 : 1;
    }
    EXPECT_EQ(nDrawn, 0);
    EXPECT_FALSE(m_frame.m_arrTrackedAreas.empty());
}

// Resizes its row live, with a non-client paint waiting in the queue at
// every step, and notes the steps that changed the row's thickness and
// those that left that paint behind.
class CLiveRowPane : public CExtControlBar
{
public:
    int m_nChangingSteps = 0;
    int m_nStepsLeavingNcPaint = 0;

protected:
    bool IsLiveRowResizing() const override { return true; }
    void ContinueRowResizing() override
    {
        const LONG nBefore = m_sizeDockedH.cy;
        PostMessage(WM_NCPAINT);
        CExtControlBar::ContinueRowResizing();
        if (m_sizeDockedH.cy == nBefore)
            return;
        ++m_nChangingSteps;
        MSG msg;
        if (::PeekMessageA(&msg, m_hWnd, WM_NCPAINT, WM_NCPAINT, PM_NOREMOVE))
            ++m_nStepsLeavingNcPaint;
    }
};

TEST_F(ExtControlBarResizingTest, LiveRowResizingPaintsTheFramesOfEveryStepAtOnce)
{
    CLiveRowPane live[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(live[i].Create("Live", &m_frame, kIdPane + 2 + i, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        live[i].EnableDocking(CBRS_ALIGN_ANY);
        live[i].m_sizeDockedH = CSize(400, 150);
    }
    m_pTop->DockControlBar(&live[0], nullptr);
    m_pTop->DockControlBarInNewRow(&live[0], &live[1], false);
    Layout();
    ASSERT_FALSE(live[0].m_rectRowSplitter.IsRectEmpty());
    const int nFirst = Thickness(live[0]);
    DragStrip(live[0], live[0].m_rectRowSplitter, 0, 20, false);
    EXPECT_GT(live[0].m_nChangingSteps, 0);
    EXPECT_EQ(live[0].m_nStepsLeavingNcPaint, 0);
    EXPECT_EQ(Thickness(live[0]), nFirst + 20);
    for (CLiveRowPane& pane : live)
        pane.DestroyWindow();
}

TEST_F(ExtControlBarResizingTest, TheRowLineFollowsTheCursorPastTheLimit)
{
    m_pTop->DockControlBar(&m_panes[0], nullptr);
    m_pTop->DockControlBarInNewRow(&m_panes[0], &m_panes[1], false);
    Layout();
    CLinePane& pane = m_panes[0];
    ASSERT_FALSE(pane.m_rectRowSplitter.IsRectEmpty());
    const int nLimit = 2 * pane.GetMinimalHeight();
    // up to a point inside the pane, past the least thickness
    const int nUp = Thickness(pane) - nLimit / 2;
    ASSERT_GT(nUp, 0);
    m_frame.m_arrTrackedAreas.clear();
    DragStrip(pane, pane.m_rectRowSplitter, 0, -nUp, false);
    // the last line drawn stands where the cursor stopped, beyond the limit
    const CTestDockFrame::TrackedAreaRecord* pLast = nullptr;
    for (const CTestDockFrame::TrackedAreaRecord& rec : m_frame.m_arrTrackedAreas)
        if ((rec.nFlags & 1) == 0)
            pLast = &rec;
    ASSERT_NE(pLast, nullptr);
    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    CPoint ptCursor;
    ASSERT_TRUE(::GetCursorPos(&ptCursor));
    const CRect rcLine(pLast->rc);
    EXPECT_EQ(rcFrame.top + rcLine.CenterPoint().y, ptCursor.y);
    // the release applies the limited thickness (which the row layout
    // raises to the pane's least width, as every horizontal row)
    EXPECT_EQ(Thickness(pane), std::max(nLimit, pane.GetMinimalWidth()));
    EXPECT_EQ(pane.m_sizeDockedH.cy, std::max<LONG>(nLimit, pane.GetMinimalWidth()));
}

TEST_F(ExtControlBarResizingTest, EscapeLeavesTheSizes)
{
    m_pTop->DockControlBar(&m_panes[0], nullptr);
    m_pTop->DockControlBarInNewRow(&m_panes[0], &m_panes[1], false);
    Layout();
    const int nFirst = Thickness(m_panes[0]);
    const int nSecond = Thickness(m_panes[1]);
    DragStrip(m_panes[0], m_panes[0].m_rectRowSplitter, 0, 40, true);
    EXPECT_EQ(Thickness(m_panes[0]), nFirst);
    EXPECT_EQ(Thickness(m_panes[1]), nSecond);
    EXPECT_FALSE(m_panes[0].IsRowResizing());
}

TEST_F(ExtControlBarResizingTest, InRowStripStopsAtTheNeighboursMinimum)
{
    m_pTop->DockControlBarAtEdge(&m_panes[0], false);
    m_pTop->DockControlBarAtEdge(&m_panes[1], false);
    Layout();
    ASSERT_EQ(m_panes[0].GetRowNeighbour(true, true, true), &m_panes[1]);
    ASSERT_FALSE(m_panes[0].m_rectTrailingSplitter.IsRectEmpty());
    const int nFirst = Extent(m_panes[0]);
    const int nSecond = Extent(m_panes[1]);

    DragStrip(m_panes[0], m_panes[0].m_rectTrailingSplitter, -30, 0, false);
    EXPECT_EQ(Extent(m_panes[0]), nFirst - 30);
    EXPECT_EQ(Extent(m_panes[1]), nSecond + 30);

    // past the neighbour: it keeps its minimum, the bar gains the rest only
    DragStrip(m_panes[0], m_panes[0].m_rectTrailingSplitter, nSecond + 100, 0, false);
    EXPECT_EQ(Extent(m_panes[1]), m_panes[1].GetMinimalWidth());
    EXPECT_EQ(Extent(m_panes[0]) + Extent(m_panes[1]), nFirst + nSecond);
    EXPECT_FALSE(m_panes[0].IsInRowResizing());
}

// A pane after a tool bar after another pane has a strip at its leading
// edge. Dragged far towards the row's start, its line stops where the pane's
// edge lands on release: the pane before it squeezed to its minimal extent,
// the tool bar between them as long as it was.
TEST_F(ExtControlBarResizingTest, TheLeadingLineStopsWhereTheEdgeLands)
{
    // Captions and buttons, for a screenshot that shows where things are.
    CExtToolControlBar tool;
    ASSERT_TRUE(CreateToolBar(tool, CBRS_GRIPPER));
    CLinePane first, pane;
    ASSERT_TRUE(first.Create("First", &m_frame, kIdPane + 2, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    ASSERT_TRUE(pane.Create("Second", &m_frame, kIdPane + 3, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    for (CLinePane* p : {&first, &pane})
    {
        p->EnableDocking(CBRS_ALIGN_ANY);
        p->m_sizeDockedH = CSize(300, 150);
        p->m_sizeDockedV = CSize(150, 250);
    }
    struct Case
    {
        const char* pszSide;
        UINT nSide;
        bool bHorz;
        UINT nHitTest;
    } const cases[] = {
        {"top", AFX_IDW_DOCKBAR_TOP, true, HTLEFT},
        {"right", AFX_IDW_DOCKBAR_RIGHT, false, HTTOP},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszSide);
        CExtDockBar* pDockBar = static_cast<CExtDockBar*>(m_frame.GetControlBar(c.nSide))->GetCircleDockBar(1);
        for (CControlBar* pBar :
             {static_cast<CControlBar*>(&first), static_cast<CControlBar*>(&tool), static_cast<CControlBar*>(&pane)})
            pDockBar->DockControlBarAtEdge(pBar, false);
        Layout();
        auto start = [&c](CWnd& wnd)
        {
            CRect rc;
            wnd.GetWindowRect(&rc);
            return c.bHorz ? rc.left : rc.top;
        };
        auto end = [&c](CWnd& wnd)
        {
            CRect rc;
            wnd.GetWindowRect(&rc);
            return c.bHorz ? rc.right : rc.bottom;
        };
        CArray<CControlBar*, CControlBar*> arrRow;
        pane.CollectRowBars(arrRow);
        ASSERT_EQ(arrRow.GetSize(), 3);
        ASSERT_EQ(arrRow[0], &first);
        ASSERT_EQ(arrRow[1], &tool);
        ASSERT_EQ(arrRow[2], &pane);
        ASSERT_EQ(pane.GetRowNeighbour(false, true, true), &first);
        ASSERT_FALSE(pane.m_rectLeadingSplitter.IsRectEmpty());
        CRect rcWindow;
        pane.GetWindowRect(&rcWindow);
        const CPoint ptStrip = rcWindow.TopLeft() + pane.m_rectLeadingSplitter.CenterPoint();
        ASSERT_EQ(pane.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptStrip.x, ptStrip.y)),
                  static_cast<LRESULT>(c.nHitTest));
        const int nMinFirst = c.bHorz ? first.GetMinimalWidth() : first.GetMinimalHeight();
        ASSERT_GT(end(first) - start(first), nMinFirst);
        const int nTool = end(tool) - start(tool);
        const int nEnd = end(pane);

        // well past the row's start
        const int nPast = start(pane) - start(*pDockBar) + 60;
        m_frame.m_arrTrackedAreas.clear();
        pane.m_bShootLines = true;
        DragStrip(pane, pane.m_rectLeadingSplitter, c.bHorz ? -nPast : 0, c.bHorz ? 0 : -nPast, false);
        pane.m_bShootLines = false;
        kxgui::SaveArtifact(pane.m_lastLineShot, std::string("in-row-leading-line-") + c.pszSide + ".png");
        kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd, false),
                            std::string("in-row-leading-released-") + c.pszSide + ".png");
        CRect rcLine;
        rcLine.SetRectEmpty();
        for (const CTestDockFrame::TrackedAreaRecord& rec : m_frame.m_arrTrackedAreas)
            if (rec.pBar == &pane && (rec.nFlags & 1) == 0)
                rcLine = rec.rc;
        ASSERT_FALSE(rcLine.IsRectEmpty()) << "a line drawn";
        CRect rcFrame;
        m_frame.GetWindowRect(&rcFrame);
        rcLine.OffsetRect(rcFrame.TopLeft());
        const int nLine = c.bHorz ? rcLine.CenterPoint().x : rcLine.CenterPoint().y;

        EXPECT_EQ(end(first) - start(first), nMinFirst);
        EXPECT_EQ(end(tool) - start(tool), nTool);
        EXPECT_EQ(end(pane), nEnd);
        EXPECT_EQ(start(pane), nLine) << "the line stopped where the pane's edge landed";
        EXPECT_FALSE(pane.IsInRowResizing());
    }
}

// A strip dragged away and back: the line returns to where it started, as a
// release there applies nothing.
TEST_F(ExtControlBarResizingTest, TheLineFollowsTheCursorBackToItsStart)
{
    m_pTop->DockControlBarAtEdge(&m_panes[0], false);
    m_pTop->DockControlBarAtEdge(&m_panes[1], false);
    Layout();
    CLinePane& pane = m_panes[0];
    ASSERT_EQ(pane.GetRowNeighbour(true, true, true), &m_panes[1]);
    auto drawnTwice = [&pane] { return pane.m_nLinesDrawn.load() >= 2; };
    struct Case
    {
        const char* pszName;
        const CRect& rcStrip;
        CSize away;
    };
    const Case cases[] = {
        {"in-row strip", pane.m_rectTrailingSplitter, CSize(-30, 0)},
        {"row strip", pane.m_rectRowSplitter, CSize(0, 30)},
    };
    for (const Case& c : cases)
    {
        ASSERT_FALSE(c.rcStrip.IsRectEmpty()) << c.pszName;
        const int nExtent = Extent(pane);
        const int nThickness = Thickness(pane);
        m_frame.m_arrTrackedAreas.clear();
        pane.m_nLinesDrawn = 0;
        kxgui::InputScript input;
        input.MoveTo(m_frame.m_hWnd, StripPoint(pane, c.rcStrip, 0, 0))
            .ButtonDown()
            .MoveTo(m_frame.m_hWnd, StripPoint(pane, c.rcStrip, c.away.cx, c.away.cy))
            .Until(drawnTwice, "the line moved away")
            .MoveTo(m_frame.m_hWnd, StripPoint(pane, c.rcStrip, 0, 0))
            .ButtonUp();
        input.Play();
        const HWND hWndPane = pane.m_hWnd;
        EXPECT_TRUE(kxgui::PumpUntilMessage([hWndPane](const MSG& msg)
                                            { return msg.message == WM_NCLBUTTONDOWN && msg.hwnd == hWndPane; }))
            << c.pszName << ": the press that runs the resizing loop";
        input.Wait();
        kxgui::PumpUntilIdle();
        Layout();
        std::vector<CRect> arrDrawn;
        for (const CTestDockFrame::TrackedAreaRecord& rec : m_frame.m_arrTrackedAreas)
            if ((rec.nFlags & 1) == 0)
                arrDrawn.push_back(rec.rc);
        ASSERT_GE(arrDrawn.size(), 2u) << c.pszName << ": the line moved away";
        EXPECT_NE(arrDrawn[1], arrDrawn.front()) << c.pszName;
        EXPECT_EQ(arrDrawn.back(), arrDrawn.front()) << c.pszName;
        EXPECT_EQ(Extent(pane), nExtent) << c.pszName;
        EXPECT_EQ(Thickness(pane), nThickness) << c.pszName;
    }
}

TEST_F(ExtControlBarResizingTest, PressOnAStripFocusesThePaneUnlessItResizesTheRow)
{
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                               CRect(0, 0, 10, 10), &m_panes[0], 1));
    m_pTop->DockControlBarAtEdge(&m_panes[0], false);
    m_pTop->DockControlBarAtEdge(&m_panes[1], false);
    Layout();
    struct Case
    {
        const char* pszStrip;
        const CRect& rcStrip;
        UINT nHitTest;
        bool bFocused;
    } const cases[] = {
        {"row", m_panes[0].m_rectRowSplitter, HTBOTTOM, false},
        {"trailing", m_panes[0].m_rectTrailingSplitter, HTRIGHT, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszStrip);
        ASSERT_FALSE(c.rcStrip.IsRectEmpty());
        CRect rcWindow;
        m_panes[0].GetWindowRect(&rcWindow);
        const CPoint ptScreen = rcWindow.TopLeft() + c.rcStrip.CenterPoint();
        ASSERT_EQ(m_panes[0].SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y)),
                  static_cast<LRESULT>(c.nHitTest));
        m_frame.SetFocus();
        const int nExtent = Extent(m_panes[0]);
        DragStrip(m_panes[0], c.rcStrip, 0, 0, false);
        EXPECT_EQ(::GetFocus(), c.bFocused ? child.m_hWnd : m_frame.m_hWnd);
        EXPECT_EQ(Extent(m_panes[0]), nExtent);
        EXPECT_FALSE(m_panes[0].IsRowResizing());
        EXPECT_FALSE(m_panes[0].IsInRowResizing());
    }
}

// The last pane of a row with a tool bar after it keeps a strip at its
// trailing edge, but no pane follows to give or take the room: a resizing
// from there would push the row past its dock bar. The strip answers no
// sizing code, and a press that comes there all the same starts nothing.
TEST_F(ExtControlBarResizingTest, PressOnTheTrailingStripOfTheRowsLastPaneResizesNothing)
{
    CExtToolControlBar tool;
    ASSERT_TRUE(CreateToolBar(tool, 0));
    m_pTop->DockControlBarAtEdge(&m_panes[0], false);
    m_pTop->DockControlBarAtEdge(&tool, false);
    Layout();
    ASSERT_EQ(m_panes[0].GetRowNeighbour(true, true, false), &tool);
    ASSERT_TRUE(m_panes[0].IsLastInRow(true));
    const CRect rcStrip = m_panes[0].m_rectTrailingSplitter;
    ASSERT_FALSE(rcStrip.IsRectEmpty());
    CRect rcWindow;
    m_panes[0].GetWindowRect(&rcWindow);
    const CPoint ptScreen = rcWindow.TopLeft() + rcStrip.CenterPoint();
    const LPARAM lPoint = MAKELPARAM(ptScreen.x, ptScreen.y);
    EXPECT_EQ(m_panes[0].SendMessage(WM_NCHITTEST, 0, lPoint), static_cast<LRESULT>(HTNOWHERE));
    const int nPane = Extent(m_panes[0]);
    const int nTool = Extent(tool);

    // Should a resizing loop start, the cancel waiting in the queue ends it.
    m_panes[0].PostMessage(WM_CANCELMODE);
    m_panes[0].SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE, lPoint);
    EXPECT_EQ(m_panes[0].m_nLinesDrawn.load(), 0) << "no resizing line";
    EXPECT_FALSE(m_panes[0].IsInRowResizing());
    kxgui::PumpUntilIdle();
    Layout();
    EXPECT_EQ(Extent(m_panes[0]), nPane);
    EXPECT_EQ(Extent(tool), nTool);
}

// Two live-sharing panes side by side in the top row.
class ExtControlBarLiveShareTest : public ExtControlBarResizingTest
{
protected:
    void SetUp() override
    {
        ExtControlBarResizingTest::SetUp();
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(m_live[i].Create("Live", &m_frame, kIdPane + 8 + i, WS_CHILD | WS_VISIBLE | CBRS_TOP));
            m_live[i].EnableDocking(CBRS_ALIGN_ANY);
            m_live[i].m_sizeDockedH = CSize(400, 150);
            m_pTop->DockControlBarAtEdge(&m_live[i], false);
        }
        Layout();
        ASSERT_EQ(m_live[0].GetRowNeighbour(true, true, true), &m_live[1]);
    }

    CLiveSharePane m_live[2];
};

// A live step whose cursor asks for the extent the pane already has tracks
// no amount, not the amount of the step before it.
TEST_F(ExtControlBarLiveShareTest, AStepThatChangesNothingTracksNothing)
{
    CLiveSharePane& pane = m_live[0];
    CRect rcWindow;
    pane.GetWindowRect(&rcWindow);
    const CPoint ptStrip = rcWindow.TopLeft() + pane.m_rectTrailingSplitter.CenterPoint();
    ASSERT_TRUE(::SetCursorPos(ptStrip.x + 20, ptStrip.y));
    pane.m_bInRowResizeFromLeading = false;
    pane.m_bInRowResizing = true;
    pane.ContinueInRowResizing();
    const int nFirstStep = pane.m_nTrackExtent;
    const LONG nExtent = pane.m_sizeDockedH.cx;
    pane.ContinueInRowResizing();
    pane.m_bInRowResizing = false;
    EXPECT_LT(nFirstStep, 0) << "the first step widens the pane";
    EXPECT_EQ(pane.m_sizeDockedH.cx, nExtent);
    EXPECT_EQ(pane.m_nTrackExtent, 0);
}

// The leading edge is asked by its own rule, whatever a pane answers for its
// trailing edge.
TEST_F(ExtControlBarLiveShareTest, TheLeadingEdgeKeepsItsOwnRule)
{
    CLiveSharePane& pane = m_live[0];
    ASSERT_TRUE(pane.CanResizeLeadingEdge());
    pane.m_bRefuseTrailing = true;
    EXPECT_FALSE(pane.CanResizeTrailingEdge());
    EXPECT_TRUE(pane.CanResizeLeadingEdge());
    // Both at their minimum: neither edge moves.
    for (CLiveSharePane& p : m_live)
        p.m_sizeDockedH.cx = p.GetMinimalWidth();
    pane.m_bRefuseTrailing = false;
    EXPECT_FALSE(pane.CanResizeLeadingEdge());
    EXPECT_FALSE(pane.CanResizeTrailingEdge());
}

// A window that runs a step inside whatever loop dispatches a posted
// message to it.
class CStepWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && m_step)
        {
            auto step = std::move(m_step);
            m_step = nullptr;
            step();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::function<void()> m_step;
};

TEST_F(ExtControlBarResizingTest, TheRowResizingOutlivesThePaneTakingTheCaptureAgainButNotAnotherWindowTakingIt)
{
    m_pTop->DockControlBar(&m_panes[0], nullptr);
    m_pTop->DockControlBarInNewRow(&m_panes[0], &m_panes[1], false);
    Layout();
    const int nFirst = Thickness(m_panes[0]);
    CStepWnd other;
    ASSERT_TRUE(
        other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_frame, 1));
    bool bAfterOwnCapture = false;
    bool bAfterOtherCapture = true;
    other.m_step = [&]()
    {
        ::SetCapture(m_panes[0].m_hWnd);
        bAfterOwnCapture = m_panes[0].IsRowResizing();
        ::SetCapture(other.m_hWnd);
        bAfterOtherCapture = m_panes[0].IsRowResizing();
    };
    other.PostMessage(WM_APP);
    m_panes[0].StartRowResizing();
    EXPECT_FALSE(other.m_step) << "the step ran inside the resizing loop";
    EXPECT_TRUE(bAfterOwnCapture);
    EXPECT_FALSE(bAfterOtherCapture);
    EXPECT_FALSE(m_panes[0].IsRowResizing());
    ::ReleaseCapture();
    other.DestroyWindow();
    Layout();
    EXPECT_EQ(Thickness(m_panes[0]), nFirst);
}

TEST_F(ExtControlBarResizingTest, QuitEndsTheTrackingAndGoesOn)
{
    m_pTop->DockControlBar(&m_panes[0], nullptr);
    m_pTop->DockControlBarInNewRow(&m_panes[0], &m_panes[1], false);
    Layout();
    const int nFirst = Thickness(m_panes[0]);
    ::PostQuitMessage(7);
    m_panes[0].StartRowResizing();
    EXPECT_FALSE(m_panes[0].IsRowResizing());
    EXPECT_NE(::GetCapture(), m_panes[0].m_hWnd);
    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    Layout();
    EXPECT_EQ(Thickness(m_panes[0]), nFirst);
}

// Panes derived to watch the mouse captures are asked for the capture of
// each resizing: of the row and in the row.
TEST_F(ExtControlBarResizingTest, ResizingAsksTheDerivedPaneForTheCapture)
{
    CCapturingSink<CExtControlBar> panes[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(panes[i].Create("Watched", &m_frame, kIdPane + 12 + i, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        panes[i].EnableDocking(CBRS_ALIGN_ANY);
        panes[i].m_sizeDockedH = CSize(400, 150);
        m_pTop->DockControlBarAtEdge(&panes[i], false);
    }
    Layout();
    CCapturingSink<CExtControlBar>& pane = panes[0];
    const struct
    {
        const char* what;
        void (CExtControlBar::*start)();
    } resizings[] = {{"the row", &CExtControlBar::StartRowResizing},
                     {"in the row", &CExtControlBar::StartInRowResizing}};
    for (const auto& resizing : resizings)
    {
        SCOPED_TRACE(resizing.what);
        pane.m_nCaptures = 0;
        // the quit ends the resizing at its first look at the queue
        ::PostQuitMessage(7);
        (pane.*resizing.start)();
        MSG msg;
        ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(pane.m_nCaptures, 1);
        EXPECT_EQ(pane.m_hWndCaptured, pane.m_hWnd);
        EXPECT_NE(::GetCapture(), pane.m_hWnd);
    }
}

} // namespace
