// The row space a pane gives up when hidden and takes back from its
// neighbours, pixel by pixel and never below their minimum, when shown.
#include "tests/support/toolkit/ExtAutoHideStage.h"

#include <type_traits>

namespace control_bar_auto_hide_test
{

// A derived pane calls the pane's own show handler for the pane's part.
class CShowHandlingPane : public CExtControlBar
{
    static void CheckHandler()
    {
        // Checked when the class is compiled, not when it runs: naming OnShowWindow through the
        // derived pane must give a CExtControlBar member of exactly this type.
        static_assert(std::is_same_v<decltype(&CShowHandlingPane::OnShowWindow), void (CExtControlBar::*)(BOOL, UINT)>,
                      "the pane's show handler is its own, not the plain window's");
    }
};

class ExtControlBarAutoHideTest : public ExtAutoHideStage
{
protected:
    // Alpha, Bravo and Charlie in one row of the top circle.
    void MakeRow()
    {
        CExtDockBar* pCircle = Circle(AFX_IDW_DOCKBAR_TOP);
        for (int i = 0; i < 3; ++i)
            pCircle->DockControlBar(&m_panes[i], nullptr);
        // The row array is rebuilt by hand: the null entries around the three panes make them one
        // row, in the order 0, 1, 2.
        CPtrArray& arr = pCircle->m_arrBars;
        arr.RemoveAll();
        arr.Add(nullptr);
        for (int i = 0; i < 3; ++i)
            arr.Add(&m_panes[i]);
        arr.Add(nullptr);
        Layout();
    }
    // For a top row this docked width is the extent along the row.
    LONG Extent(int i) const { return m_panes[i].m_sizeDockedH.cx; }
};

TEST_F(ExtControlBarAutoHideTest, HidingAndShowingAPaneBetweenTwoGivesItsExtentBack)
{
    // Hiding the middle pane records its width. Showing it again makes the two neighbours together
    // give exactly that width back, and the next layout restores the pane's window width.
    MakeRow();
    const LONG nMiddle = Extent(1);
    const CRect rcMiddle = WindowRect(&m_panes[1]);
    ASSERT_GT(nMiddle, 0);
    m_panes[1].ShowWindow(SW_HIDE);
    EXPECT_EQ(m_panes[1].m_nSavedExtent, nMiddle);
    Layout();
    const LONG nSumHidden = Extent(0) + Extent(2);
    m_panes[1].ShowWindow(SW_SHOW);
    EXPECT_EQ(m_panes[1].m_nSavedExtent, 0);
    EXPECT_EQ(Extent(0) + Extent(2), nSumHidden - nMiddle);
    Layout();
    EXPECT_EQ(WindowRect(&m_panes[1]).Width(), rcMiddle.Width());
}

TEST_F(ExtControlBarAutoHideTest, NeighboursGiveWhatTheyHaveAboveTheirMinimum)
{
    struct Case
    {
        int nSaved;
        LONG nLeft, nRight;           // extents before
        LONG nLeftAfter, nRightAfter; // 0: the neighbour's minimum
    };
    MakeRow();
    const LONG nMinLeft = m_panes[0].GetMinimalWidth(), nMinRight = m_panes[2].GetMinimalWidth();
    // 30 splits 15 and 15. With 31 the left pane gives the odd pixel because the round robin
    // starts there. A left pane at its minimum gives nothing, so the right pane gives all 20. 5000
    // is more than both can give, so both end at their minimum.
    const Case kCases[] = {
        {30, 200, 200, 185, 185},
        {31, 200, 200, 184, 185},
        // The left neighbour is at its minimum and gives nothing.
        {20, nMinLeft, 200, nMinLeft, 180},
        {5000, 200, 200, 0, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.nSaved);
        m_panes[0].m_sizeDockedH.cx = c.nLeft;
        m_panes[2].m_sizeDockedH.cx = c.nRight;
        m_panes[1].m_nSavedExtent = c.nSaved;
        m_panes[1].RedistributeRowExtent();
        EXPECT_EQ(m_panes[1].m_nSavedExtent, 0);
        EXPECT_EQ(Extent(0), c.nLeftAfter != 0 ? c.nLeftAfter : nMinLeft);
        EXPECT_EQ(Extent(2), c.nRightAfter != 0 ? c.nRightAfter : nMinRight);
    }
}

TEST_F(ExtControlBarAutoHideTest, APaneAloneInItsRowTakesNothingAndForgetsItsSavedExtent)
{
    // Pane 0 is alone in the left row, so it takes nothing: its saved extent is still cleared and
    // the top row's pane keeps its width.
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Dock(1, AFX_IDW_DOCKBAR_TOP);
    Layout();
    const LONG nOther = m_panes[1].m_sizeDockedH.cx;
    m_panes[0].m_nSavedExtent = 40;
    m_panes[0].RedistributeRowExtent();
    EXPECT_EQ(m_panes[0].m_nSavedExtent, 0);
    EXPECT_EQ(m_panes[1].m_sizeDockedH.cx, nOther);
}

TEST_F(ExtControlBarAutoHideTest, PinningBackMakesRoomInTheRowFromTheNeighbours)
{
    // Pinning to the strip and back must take the middle pane's extent from its neighbours and
    // rebuild the same dock layout as before.
    MakeRow();
    const std::string sRow = DumpDockLayout(&m_frame);
    const LONG nMiddle = Extent(1);
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, true, true));
    Layout();
    EXPECT_FALSE(m_panes[1].IsWindowVisible());
    const LONG nSumPinned = Extent(0) + Extent(2);
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(false, 0, true, false));
    EXPECT_EQ(Extent(0) + Extent(2), nSumPinned - nMiddle);
    Layout();
    EXPECT_TRUE(m_panes[1].IsWindowVisible());
    EXPECT_EQ(DumpDockLayout(&m_frame), sRow);
}

TEST_F(ExtControlBarAutoHideTest, HidingTheLastPaneOfAContainerHidesItAndShowingOneShowsIt)
{
    // DockBeside puts both panes in one container. Hiding both hides the container, and showing
    // either one shows it again.
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[1].DockBeside(50, &m_panes[0], AFX_IDW_DOCKBAR_TOP, true));
    Layout();
    CWnd* pParent = m_panes[0].m_pDockBar->GetParent();
    ASSERT_TRUE(pParent->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    auto* pContainer = static_cast<CExtDynControlBar*>(pParent);
    m_panes[0].ShowWindow(SW_HIDE);
    m_panes[1].ShowWindow(SW_HIDE);
    Layout();
    EXPECT_FALSE(pContainer->IsWindowVisible());
    m_panes[1].ShowWindow(SW_SHOW);
    Layout();
    EXPECT_TRUE(pContainer->IsWindowVisible());
}

TEST_F(ExtControlBarAutoHideTest, AFloatedPanesShareGoesToTheNextVisibleNeighbour)
{
    MakeRow();
    // Pane 1 is hidden first, so when pane 0 is dropped away from the row and floats, its width
    // can only go to pane 2.
    m_frame.ShowControlBar(&m_panes[1], FALSE, FALSE);
    Layout();
    const LONG nHidden = Extent(1), nLast = Extent(2);
    const CRect rcFirst = WindowRect(&m_panes[0]);
    CExtControlBar::InternalDraggingState_t state(&m_panes[0]);
    state.m_bEmpty = false;
    state.m_eDropKind = 0;
    state.m_rect = CRect(rcFirst.TopLeft() + CSize(40, 200), rcFirst.Size());
    ASSERT_TRUE(m_panes[0].ApplyDrop(state, true));
    EXPECT_TRUE(m_panes[0].IsFloating());
    EXPECT_EQ(Extent(1), nHidden) << "the hidden neighbour takes nothing";
    EXPECT_EQ(Extent(2), nLast + rcFirst.Width());
}

TEST_F(ExtControlBarAutoHideTest, AHiddenPageOfATabbedContainerKeepsItsExtentLikeAnyPane)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    // After TabInto, each page's row in the tab dock bar holds only itself. So the hidden page
    // saves its extent and forgets it on show, and the other page's size stays the same.
    ASSERT_TRUE(m_panes[0].TabInto(&m_panes[1], -1, nullptr, true));
    Layout();
    ASSERT_NE(m_panes[1].GetTabbedContainer(), nullptr);
    const CSize sizeOther = m_panes[0].m_sizeDockedV;
    const LONG nExtent = m_panes[1].m_sizeDockedV.cy;
    ASSERT_GT(nExtent, 0);
    m_panes[1].m_nSavedExtent = 0;
    m_panes[1].ShowWindow(SW_HIDE);
    EXPECT_EQ(m_panes[1].m_nSavedExtent, nExtent);
    m_panes[1].ShowWindow(SW_SHOW);
    EXPECT_EQ(m_panes[1].m_nSavedExtent, 0);
    EXPECT_EQ(m_panes[0].m_sizeDockedV, sizeOther) << "the other page gives nothing";
}

TEST_F(ExtControlBarAutoHideTest, SwitchingAutoHideRefreshesTheFramesOleControlFlags)
{
    MakeRow();
    // No window here holds an OLE control, so a refresh clears the mark.
    for (bool bAutoHide : {true, false})
    {
        SCOPED_TRACE(bAutoHide ? "pinning to the strip" : "pinning back");
        m_frame.m_nFlags |= WF_OLECTLCONTAINER;
        m_panes[1].m_nFlags |= WF_OLECTLCONTAINER;
        ASSERT_TRUE(m_panes[1].SetAutoHideMode(bAutoHide, 0, false, true));
        EXPECT_EQ(m_frame.m_nFlags & WF_OLECTLCONTAINER, 0u);
        EXPECT_EQ(m_panes[1].m_nFlags & WF_OLECTLCONTAINER, 0u);
    }
}

} // namespace
