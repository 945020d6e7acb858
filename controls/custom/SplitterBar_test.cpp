#include "controls/custom/SplitterBar.h"
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The control ID the parent's message map listens for; bars with other IDs reach no handler.
const UINT kBarId = 501;

class CSplitParent : public CWnd
{
public:
    // Every SPN_MOVED record received, in order of arrival.
    std::vector<NMSPLITTER> moves;

protected:
    // The NMHDR pointer is the head of an NMSPLITTER, which is copied into the list by value.
    afx_msg void OnMoved(NMHDR* pNMHDR, LRESULT* pResult) { moves.push_back(*reinterpret_cast<NMSPLITTER*>(pNMHDR)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSplitParent, CWnd)
ON_NOTIFY(SPN_MOVED, kBarId, OnMoved)
END_MESSAGE_MAP()

class SplitterBarTest : public ::testing::Test
{
protected:
    // A top-level host window holding the parent; WS_CLIPCHILDREN keeps the parent from painting
    // over the bars.
    void SetUp() override
    {
        m_hHost = kxgui::CreateTestWindow(400, 360, "Splitter");
        ASSERT_NE(m_hHost, nullptr);
        ASSERT_TRUE(m_parent.Create(nullptr, "parent", WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 400, 360),
                                    CWnd::FromHandle(m_hHost), 1));
    }
    void TearDown() override
    {
        // Parent first, then host, then a pump so destruction messages are handled before the
        // temporary CWnd maps from FromHandle are freed.
        m_parent.DestroyWindow();
        ::DestroyWindow(m_hHost);
        kxgui::PumpUntilIdle();
        AfxDeleteTempMaps();
    }
    // The bar's rectangle in the parent.
    CRect BarRect(CSplitterBar& bar)
    {
        CRect rc;
        bar.GetWindowRect(&rc);
        m_parent.ScreenToClient(&rc);
        return rc;
    }
    // Presses on the bar's centre, moves by (dx, dy) in a few steps and
    // releases, letting the bar see each step.
    void Drag(CSplitterBar& bar, int dx, int dy)
    {
        // All points are given in the parent's client coordinates.
        HWND hWnd = m_parent.m_hWnd;
        CPoint centre = BarRect(bar).CenterPoint();
        kxgui::InputScript input;
        input.MoveTo(hWnd, centre).ButtonDown().Send();
        kxgui::PumpUntilIdle();
        for (int step = 1; step <= 4; ++step)
        {
            input.MoveTo(hWnd, CPoint(centre.x + dx * step / 4, centre.y + dy * step / 4)).Send();
            kxgui::PumpUntilIdle();
        }
        // Released where the last move ended.
        input.ButtonUp().Send();
        kxgui::PumpUntilIdle();
    }
    HWND m_hHost = nullptr;
    CSplitParent m_parent;
};

TEST_F(SplitterBarTest, TheRectangleDecidesTheOrientationAndTheBarIsFivePixelsThick)
{
    CSplitterBar vertical;
    // A 4-wide, 300-tall rectangle makes a vertical bar, which comes out 5 pixels wide.
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 104, 320), &m_parent, kBarId));
    EXPECT_EQ(BarRect(vertical), CRect(100, 20, 105, 320));
    // SetOrientation returns vertical when asked for the orientation the bar already has.
    EXPECT_EQ(vertical.SetOrientation(CSplitterBar::vertical), CSplitterBar::vertical);
    // Created without SS_NOTIFY, the bar has the style anyway.
    EXPECT_TRUE(vertical.GetStyle() & SS_NOTIFY);

    // the size cursor of its orientation over the bar
    vertical.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(vertical.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
    // a raised frame around a grey-green face with a grey border
    vertical.Invalidate();
    vertical.UpdateWindow();
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(vertical.m_hWnd);
    // Column 0 in the highlight and column 4 in the shadow colour form the raised frame; column 1
    // is the grey border and column 2 the face.
    EXPECT_EQ(shot.At(0, 150), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(shot.At(4, 150), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(shot.At(1, 150), RGB(200, 200, 200));
    EXPECT_EQ(shot.At(2, 150), RGB(200, 220, 220));

    CSplitterBar horizontal;
    // A 300-wide, 60-tall rectangle makes a horizontal bar, cut down to 5 pixels tall; its ID is
    // not the one the parent records.
    ASSERT_TRUE(horizontal.Create(WS_CHILD | WS_VISIBLE, CRect(20, 200, 320, 260), &m_parent, kBarId + 1));
    EXPECT_EQ(BarRect(horizontal), CRect(20, 200, 320, 205));
    EXPECT_EQ(horizontal.SetOrientation(CSplitterBar::horizontal), CSplitterBar::horizontal);
    horizontal.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(horizontal.m_hWnd),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZENS));
}

TEST_F(SplitterBarTest, WithoutARangeADragMovesNothing)
{
    CSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 104, 320), &m_parent, kBarId));
    // With no range set the bar stays put, but the release still sends one notification with delta
    // 0 and the old edge.
    Drag(bar, 60, 0);
    ASSERT_EQ(m_parent.moves.size(), 1u);
    EXPECT_EQ(m_parent.moves[0].delta, 0);
    EXPECT_EQ(m_parent.moves[0].newPos, 100);
    EXPECT_EQ(m_parent.moves[0].hdr.idFrom, kBarId);
    EXPECT_EQ(BarRect(bar).left, 100);
}

TEST_F(SplitterBarTest, ADragStopsAtTheEndOfTheRange)
{
    struct Case
    {
        const char* name;
        int dx;
        int expectedLeft;
    };
    // centre 102; range 60 .. 150 in the parent: left edge = centre - 2
    const Case cases[] = {
        {"inside", 30, 130},
        {"beyond the maximum", 200, 148},
        {"beyond the minimum", -90, 58},
    };
    // A new bar for each case, starting at left 100: dx 200 puts the centre at 302, held at 150,
    // so the left edge is 148; dx -90 gives 12, held at 60, so the left edge is 58.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_parent.moves.clear();
        CSplitterBar bar;
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 104, 320), &m_parent, kBarId));
        bar.SetRange(60, 150);
        Drag(bar, c.dx, 0);
        ASSERT_EQ(m_parent.moves.size(), 1u);
        // The delta is how far the left edge moved from 100.
        EXPECT_EQ(m_parent.moves[0].delta, c.expectedLeft - 100);
        EXPECT_EQ(m_parent.moves[0].newPos, c.expectedLeft);
        EXPECT_EQ(BarRect(bar), CRect(c.expectedLeft, 20, c.expectedLeft + 5, 320));
        bar.DestroyWindow();
    }
}

// The notification goes to the owner, the bar moves in its parent: both
// edges are in the parent's client coordinates, wherever the owner lies.
TEST_F(SplitterBarTest, AnOwnerElsewhereIsToldTheEdgeInTheParentsCoordinates)
{
    CSplitParent owner;
    // The owner is a hidden child of the host at (37, 53), so its coordinates differ from the
    // parent's.
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_CHILD, CRect(37, 53, 137, 153), CWnd::FromHandle(m_hHost), 2));
    CSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 104, 320), &m_parent, kBarId));
    bar.SetOwner(&owner);
    bar.SetRange(60, 150);
    Drag(bar, 30, 0);
    // Once another owner is set, nothing reaches the parent.
    EXPECT_TRUE(m_parent.moves.empty());
    ASSERT_EQ(owner.moves.size(), 1u);
    EXPECT_EQ(owner.moves[0].delta, 30);
    EXPECT_EQ(owner.moves[0].newPos, 130);
    EXPECT_EQ(BarRect(bar), CRect(130, 20, 135, 320));
    bar.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(SplitterBarTest, AHorizontalBarMovesUpAndDownAroundItsOwnCentre)
{
    CSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(20, 200, 320, 260), &m_parent, kBarId));
    // around the centre in the parent's coordinates (202), not the screen's
    bar.SetRangeAround(40, 30);
    // A 150-pixel drag down stops 30 below the start, the top edge going from 200 to 230.
    Drag(bar, 0, 150);
    ASSERT_EQ(m_parent.moves.size(), 1u);
    EXPECT_EQ(m_parent.moves[0].delta, 30);
    EXPECT_EQ(m_parent.moves[0].newPos, 230);
    EXPECT_EQ(BarRect(bar).top, 230);
}

TEST_F(SplitterBarTest, AReleaseWithoutMovingReportsNoDistanceAndTheSameEdge)
{
    CSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 104, 320), &m_parent, kBarId));
    bar.SetRange(60, 150);
    // A click presses and releases at the same point without a move.
    kxgui::Click(m_parent.m_hWnd, BarRect(bar).CenterPoint());
    ASSERT_EQ(m_parent.moves.size(), 1u);
    EXPECT_EQ(m_parent.moves[0].delta, 0);
    EXPECT_EQ(m_parent.moves[0].newPos, 100);
    EXPECT_EQ(BarRect(bar).left, 100);
    // The bar lets go of the mouse capture after the release.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// Counts the track line's drawings: an odd count leaves it on the screen.
class CCountingSplitterBar : public CSplitterBar
{
public:
    // Every call is passed on to the base, so the line still shows while being counted.
    void DrawTrackLine(CDC* pDC, int x, int y) override
    {
        ++m_nDrawn;
        CSplitterBar::DrawTrackLine(pDC, x, y);
    }
    int m_nDrawn = 0;
};

// Tests the splitter bar in a real window. The creation rectangle decides its orientation and it
// comes out five pixels thick; it also has its own cursor and drawing, and a drag sends SPN_MOVED
// with the move held inside the range. A CSplitParent records every notification it receives. The
// fixture drives the mouse with synthetic input and pumps messages after each step, so the bar
// sees presses, moves and releases in order. The last test counts track-line drawings to show that
// losing the capture takes the line off and moves nothing.
TEST_F(SplitterBarTest, ADragCutShortByAnotherWindowTakingTheMouseMovesNothing)
{
    CCountingSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 104, 320), &m_parent, kBarId));
    bar.SetRange(60, 150);
    const CPoint centre = BarRect(bar).CenterPoint();
    kxgui::InputScript input;
    // A press and one move in a single send, so the bar takes the capture and draws its track
    // line.
    input.MoveTo(m_parent.m_hWnd, centre).ButtonDown().MoveTo(m_parent.m_hWnd, CPoint(centre.x + 30, centre.y)).Send();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(::GetCapture(), bar.m_hWnd);
    ASSERT_EQ(bar.m_nDrawn % 2, 1) << "the track line is on the screen";
    ::SetCapture(m_hHost);
    // The release now goes to the host, not to the bar.
    input.ButtonUp().Send();
    kxgui::PumpUntilIdle();
    ::ReleaseCapture();
    EXPECT_EQ(bar.m_nDrawn % 2, 0) << "the track line is taken off the screen";
    EXPECT_TRUE(m_parent.moves.empty());
    EXPECT_EQ(BarRect(bar).left, 100);
}

} // namespace
