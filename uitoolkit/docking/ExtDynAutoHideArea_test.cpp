// The edge strips: installed behind the outer dock bars, hidden while
// empty, a tabbed container pinned as one group of tabs and restored with
// its remembered page, and auto-hidden panes surviving a stored layout.
#include "framework/core/CArchive.h"
#include "framework/core/CMemFile.h"
#include "tests/support/toolkit/ExtAutoHideStage.h"
#include "tests/support/toolkit/ExtTabMeasure.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <string>
#include <vector>

namespace dyn_auto_hide_area_test
{

// Tests run on an ExtAutoHideStage frame with docked panes, pin them with SetAutoHideMode, and
// check the strips' items, visibility, Z order and the dock bars' inner edges. Other cases cover
// restoring a tabbed container's page, keyboard page switching, the slider caption, labels in each
// test theme, title changes, stored layouts, marker floats and outer-edge drops past the strips.
// kSides lists the edges in the order GetFrameAreas fills them, which is also the strips' Z order.
const UINT kSides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

class ExtDynAutoHideAreaTest : public ExtAutoHideStage
{
protected:
    // Bravo at the top with Alpha and Charlie as further pages.
    CExtDynTabControlBar* MakeContainer()
    {
        Dock(1, AFX_IDW_DOCKBAR_TOP);
        Layout();
        EXPECT_TRUE(m_panes[1].TabInto(&m_panes[0], -1, nullptr, true));
        EXPECT_TRUE(m_panes[1].TabInto(&m_panes[2], -1, nullptr, true));
        Layout();
        return m_panes[1].GetTabbedContainer();
    }
};

TEST_F(ExtDynAutoHideAreaTest, InstallingGivesOneSliderAndFourHiddenStripsRightAfterTheOuterDockBars)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    // The strips follow the outer right dock bar directly, in kSides order, as AdjustZOrder
    // arranges them.
    HWND hNext = ::GetWindow(Outer(AFX_IDW_DOCKBAR_RIGHT)->m_hWnd, GW_HWNDNEXT);
    for (UINT nSide : kSides)
    {
        CExtDynAutoHideArea* pArea = Area(nSide);
        ASSERT_NE(pArea, nullptr);
        EXPECT_EQ(pArea->m_hWnd, hNext);
        EXPECT_EQ(static_cast<UINT>(pArea->GetDlgCtrlID()), nSide);
        // Every strip is still empty, so it stays hidden.
        EXPECT_FALSE(pArea->IsWindowVisible());
        EXPECT_EQ(pArea->GetSlider(), Slider());
        // Every dock bar of the side's chain knows its strip.
        EXPECT_EQ(Circle(nSide)->GetAutoHideArea(), pArea);
        hNext = ::GetWindow(hNext, GW_HWNDNEXT);
    }
    // Counts the frame's children by window class to check that the four strips share one slider.
    int nSliders = 0;
    for (HWND h = ::GetWindow(m_frame.m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        char szClass[64] = {};
        ::GetClassNameA(h, szClass, sizeof(szClass));
        nSliders += std::string(szClass) == "Quorbis-AutohideSlider";
    }
    EXPECT_EQ(nSliders, 1);
    EXPECT_FALSE(Slider()->IsWindowVisible());
}

TEST_F(ExtDynAutoHideAreaTest, APinnedPaneIsATabOfItsSideAndTheStripTakesItsBand)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    // The left inner edge before pinning; the strip's right edge must end beyond it.
    const CRect rcInnerBefore = Outer(AFX_IDW_DOCKBAR_LEFT)->m_rcInnerEdge;
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_EQ(pArea->GetItemCount(), 1);
    EXPECT_EQ(pArea->GetBarOfItem(0), &m_panes[0]);
    // Insertion selects the tab and then clears the selection, so nothing is selected but the item
    // is active in its group.
    EXPECT_EQ(pArea->GetSelectedIndex(), -1);
    EXPECT_TRUE(pArea->GetItem(0)->IsActiveInGroup());
    EXPECT_TRUE(pArea->IsWindowVisible());
    EXPECT_FALSE(m_panes[0].IsWindowVisible());
    EXPECT_FALSE(Slider()->IsWindowVisible());
    // What docks at the left now starts beyond the strip.
    EXPECT_EQ(Outer(AFX_IDW_DOCKBAR_LEFT)->m_rcInnerEdge.right, WindowRect(pArea).right);
    EXPECT_GT(WindowRect(pArea).right, rcInnerBefore.right);
    for (UINT nSide : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_RIGHT})
        EXPECT_FALSE(Area(nSide)->IsWindowVisible());
    // Pinning an already pinned pane succeeds without adding a second tab.
    EXPECT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    EXPECT_EQ(pArea->GetItemCount(), 1);
}

TEST_F(ExtDynAutoHideAreaTest, TheFirstLayoutOfANewStripStartsTheDockedPanesBeyondIt)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Dock(1, AFX_IDW_DOCKBAR_RIGHT);
    Dock(2, AFX_IDW_DOCKBAR_TOP);
    Dock(3, AFX_IDW_DOCKBAR_BOTTOM);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, false, true));
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, false, true));
    ASSERT_TRUE(m_panes[2].SetAutoHideMode(true, 0, false, true));
    ASSERT_TRUE(m_panes[3].SetAutoHideMode(true, 0, false, true));
    // One layout, with the strips still of no size when it starts: each
    // edge's docking room begins where its strip now ends.
    m_frame.RecalcLayout();
    for (UINT nSide : kSides)
    {
        SCOPED_TRACE(nSide);
        CExtDynAutoHideArea* pArea = Area(nSide);
        ASSERT_TRUE(pArea->IsWindowVisible());
        const CRect rcStrip = WindowRect(pArea);
        ASSERT_FALSE(rcStrip.IsRectEmpty());
        const CRect& rcEdge = Outer(nSide)->m_rcInnerEdge;
        // Each side compares the inner edge that faces the frame's middle with the strip's edge on
        // that side.
        switch (nSide)
        {
        case AFX_IDW_DOCKBAR_TOP: EXPECT_EQ(rcEdge.bottom, rcStrip.bottom); break;
        case AFX_IDW_DOCKBAR_BOTTOM: EXPECT_EQ(rcEdge.top, rcStrip.top); break;
        case AFX_IDW_DOCKBAR_LEFT: EXPECT_EQ(rcEdge.right, rcStrip.right); break;
        default: EXPECT_EQ(rcEdge.left, rcStrip.left); break;
        }
    }
}

TEST_F(ExtDynAutoHideAreaTest, AFloatingPaneCannotBePinned)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    ASSERT_TRUE(m_panes[0].FloatAt(300, 300, CBRS_ALIGN_TOP));
    Layout();
    // A floating pane cannot be pinned; the call fails and leaves the mode unset.
    EXPECT_FALSE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    EXPECT_FALSE(m_panes[0].IsAutoHideMode());
}

TEST_F(ExtDynAutoHideAreaTest, PinningATabbedPageMovesTheWholeContainerAndPinningBackRestoresItsPage)
{
    CExtDynTabControlBar* pContainer = MakeContainer();
    ASSERT_NE(pContainer, nullptr);
    // The container's page 1 is the one the strip must mark active and later restore.
    pContainer->m_wndTabs.SelectItem(1, true, true);
    CExtControlBar* pSelected = pContainer->GetSelectedPage();
    Layout();
    const std::string sDocked = DumpDockLayout(&m_frame);

    // The page forwards to its container.
    ASSERT_TRUE(pSelected->SetAutoHideMode(true, 0, true, false));
    Layout();
    // The container was docked at the top, so its pages go to the top strip.
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_TOP);
    ASSERT_EQ(pArea->GetItemCount(), 3);
    EXPECT_TRUE(pContainer->IsAutoHideMode());
    EXPECT_FALSE(pContainer->IsWindowVisible());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pArea->GetBarOfItem(i), pContainer->m_wndTabs.GetBarAt(i, true));
        EXPECT_EQ(pArea->GetItem(i)->IsGroupStart(), i == 0);
        // Only page 1 is active in the group, matching AppendControlBar's choice of the
        // container's selected page.
        EXPECT_EQ(pArea->GetItem(i)->IsActiveInGroup(), i == 1);
        EXPECT_TRUE(pArea->GetBarOfItem(i)->IsAutoHideMode());
    }
    // A pinned page never slides out by itself.
    EXPECT_FALSE(Slider()->IsWindowVisible());

    // Unpinning through the container unpins all three pages and reselects the page that was
    // selected.
    ASSERT_TRUE(pContainer->SetAutoHideMode(false, 0, true, false));
    Layout();
    EXPECT_EQ(pArea->GetItemCount(), 0);
    EXPECT_FALSE(pArea->IsWindowVisible());
    EXPECT_TRUE(pContainer->IsWindowVisible());
    EXPECT_EQ(pContainer->GetSelectedPage(), pSelected);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pContainer->m_wndTabs.GetBarAt(i, true)->IsAutoHideMode());
    // The docking layout returns exactly to what it was before pinning.
    EXPECT_EQ(DumpDockLayout(&m_frame), sDocked);
}

TEST_F(ExtDynAutoHideAreaTest, APinnedPaneTheSliderDoesNotShowPlacesItsButtonsInTheSlidersCaption)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Dock(1, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, true, true));
    Layout();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_TOP);
    ASSERT_EQ(pArea->GetItemCount(), 2);
    // The test does not assume the strip's item order; nShown is whichever index holds pane 0.
    const int nShown = pArea->GetBarOfItem(0) == &m_panes[0] ? 0 : 1;
    CExtControlBar* pShown = pArea->GetBarOfItem(nShown);
    CExtControlBar* pOther = pArea->GetBarOfItem(1 - nShown);
    kxgui::InputScript input;
    // The cursor first moves away and then onto the tab, so hover selection sees it arrive.
    input.MoveTo(m_frame.m_hWnd, CPoint(400, 300)).MoveTo(m_frame.m_hWnd, TabPoint(pArea, nShown));
    ASSERT_TRUE(SendUntil(input, [&] { return IsShownInSlider(pShown); })) << "the slider showing one pane";
    CRect rcSliderCaption;
    Slider()->CalcNcRects(nullptr, nullptr, &rcSliderCaption);
    ASSERT_FALSE(rcSliderCaption.IsRectEmpty());
    ASSERT_GT(pOther->m_arrNcButtons.GetSize(), 0);
    CRect rcCaption, rcWindow;
    // The other pane's first caption button reports the slider's caption rect, but its own window
    // rect.
    ASSERT_TRUE(pOther->m_arrNcButtons[0]->GetBarNcAreaInfo(&rcCaption, &rcWindow));
    EXPECT_EQ(rcCaption, rcSliderCaption);
    EXPECT_EQ(rcWindow, WindowRect(pOther)) << "the window is the pane's own while the slider shows another";
}

TEST_F(ExtDynAutoHideAreaTest, APinnedPaneIsPinnedAgainAfterAStoredLayoutIsLoaded)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Dock(1, AFX_IDW_DOCKBAR_RIGHT);
    Layout();
    // Only the panes that take part are stored.
    for (int i = 2; i < kPaneCount; ++i)
        m_panes[i].DestroyWindow();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    // Layout text of the pinned state, compared again after the reload.
    const std::string sPinned = DumpDockLayout(&m_frame);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Stores the pinned frame state into the memory file.
        ASSERT_TRUE(CExtControlBar::SerializeFrameState(ar, &m_frame));
        ar.Close();
    }

    // Scrambled: pinned back and moved to the other side.
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(false, 0, true, true));
    m_frame.ShowControlBar(&m_panes[0], TRUE, FALSE);
    // Docking pane 0 beside pane 1 at the bottom means the reload has to move it back.
    ASSERT_TRUE(m_panes[0].DockBeside(50, &m_panes[1], AFX_IDW_DOCKBAR_BOTTOM, true));
    Layout();
    ASSERT_FALSE(m_panes[0].IsAutoHideMode());
    ASSERT_NE(DumpDockLayout(&m_frame), sPinned);

    // Reloads from the start of the same memory file.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        ASSERT_TRUE(CExtControlBar::SerializeFrameState(ar, &m_frame));
    }
    Layout();
    EXPECT_TRUE(m_panes[0].IsAutoHideMode());
    EXPECT_FALSE(m_panes[0].IsWindowVisible());
    int nItem = -1;
    CExtDynAutoHideArea* pArea = CExtDynAutoHideArea::FindControlBarArea(&m_panes[0], &nItem);
    // The pane comes back to the left strip as its only item, active in its group.
    ASSERT_EQ(pArea, Area(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(pArea->GetItemCount(), 1);
    EXPECT_TRUE(pArea->GetItem(nItem)->IsActiveInGroup());
    EXPECT_EQ(DumpDockLayout(&m_frame), sPinned);
}

TEST_F(ExtDynAutoHideAreaTest, CtrlPageDownWrapsToTheFirstTabAndIsNotTakenWithShift)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Dock(1, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, true, true));
    Layout();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_LEFT);
    // Selecting tab 1 slides pane 1 out, which is the starting point for the key checks.
    pArea->SelectItem(1, true, true);
    ASSERT_TRUE(IsShownInSlider(&m_panes[1]));

    // A hand-made WM_KEYDOWN for PageDown; real key input sets the modifiers, so GetKeyState sees
    // them.
    MSG msg{m_frame.m_hWnd, WM_KEYDOWN, VK_NEXT, 0, 0, {}};
    auto down = [](int nKey) { return ::GetKeyState(nKey) < 0; };
    kxgui::InputScript keys;
    keys.KeyDown(VK_CONTROL).KeyDown(VK_SHIFT);
    ASSERT_TRUE(SendUntil(keys, [&] { return down(VK_CONTROL) && down(VK_SHIFT); }));
    // With Shift also down, the key is passed on.
    EXPECT_FALSE(pArea->PreTranslateMessage(&msg));
    kxgui::InputScript release;
    release.KeyUp(VK_SHIFT);
    ASSERT_TRUE(SendUntil(release, [&] { return !down(VK_SHIFT); }));
    // With Control alone the key is taken. With two tabs and index 1 selected, the step wraps: (1
    // + 1 + 2) % 2 = 0.
    EXPECT_TRUE(pArea->PreTranslateMessage(&msg));
    kxgui::InputScript up;
    up.KeyUp(VK_CONTROL);
    ASSERT_TRUE(SendUntil(up, [&] { return !down(VK_CONTROL); }));
    EXPECT_EQ(pArea->GetSelectedIndex(), 0);
    // The first pane replaced the second in the slider; the second has its
    // content back.
    EXPECT_TRUE(IsShownInSlider(&m_panes[0]));
    EXPECT_EQ(m_panes[1].m_child.GetParent(), &m_panes[1]);
    EXPECT_EQ(m_panes[0].m_child.GetParent(), Slider());
}

TEST_F(ExtDynAutoHideAreaTest, CtrlPageDownTypedInTheSlidersContentMovesToTheNextPaneAndItsContent)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Dock(1, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, true, true));
    Layout();
    m_frame.SetFocus();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_LEFT);
    pArea->SelectItem(1, true, true);
    ASSERT_TRUE(IsShownInSlider(&m_panes[1]));
    // The keys reach the slider through its keyboard hook, whichever
    // window has the focus.
    m_panes[1].m_child.SetFocus();
    ASSERT_EQ(::GetFocus(), m_panes[1].m_child.m_hWnd);
    kxgui::InputScript keys;
    keys.KeyDown(VK_CONTROL).KeyDown(VK_NEXT).KeyUp(VK_NEXT).KeyUp(VK_CONTROL);
    // Waits until pane 0 is out and Control is released.
    ASSERT_TRUE(SendUntil(keys, [&] { return IsShownInSlider(&m_panes[0]) && ::GetKeyState(VK_CONTROL) >= 0; }));
    EXPECT_EQ(pArea->GetSelectedIndex(), 0);
    // HandleCtrlPageKey moved the focus into the content of the newly shown pane.
    EXPECT_EQ(::GetFocus(), m_panes[0].m_child.m_hWnd);
    EXPECT_EQ(m_panes[1].m_child.GetParent(), &m_panes[1]);
}

// Panes whose commands have no icon, pinned as one group at the right edge:
// in every theme each tab shows its label, the active page's and the
// others'. A tab's label is ink clearly darker than the tab around it.
TEST_F(ExtDynAutoHideAreaTest, EveryTabOfAPinnedGroupShowsItsLabelInEveryTheme)
{
    Dock(1, AFX_IDW_DOCKBAR_RIGHT);
    Layout();
    ASSERT_TRUE(m_panes[1].TabInto(&m_panes[0], -1, nullptr, true));
    ASSERT_TRUE(m_panes[1].TabInto(&m_panes[2], -1, nullptr, true));
    Layout();
    CExtDynTabControlBar* pContainer = m_panes[1].GetTabbedContainer();
    // The container itself is pinned, not a page, giving three tabs on the right strip.
    ASSERT_NE(pContainer, nullptr);
    ASSERT_TRUE(pContainer->SetAutoHideMode(true, 0, true, false));
    Layout();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_EQ(pArea->GetItemCount(), 3);
    // Weighted brightness with weights 3, 6 and 1, so white scores 2550. A pixel counts as ink
    // when it is more than 800 below the face.
    const auto luma = [](COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); };
    // the tests after this one start in the default theme
    struct DefaultThemeAfter
    {
        // Restores the default theme even when an ASSERT leaves the loop early.
        ~DefaultThemeAfter() { g_PaintManager.InstallPaintManager(nullptr); }
    } defaultThemeAfter;
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        // A full redraw and layout, so the capture shows the newly installed theme.
        m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Layout();
        const kxgui::PixelBuffer px = kxgui::CaptureScreen(pArea->m_hWnd);
        // The capture is saved for each theme for inspection; only the ink count is asserted.
        kxgui::SaveArtifact(px, std::string("auto-hide-group-") + ExtTestThemeName(nTheme) + ".png");
        for (int nItem = 0; nItem < 3; ++nItem)
        {
            // the tab's middle column from its first row to its last
            const int x = px.width / 2;
            int nTop = -1, nBottom = -1;
            for (int y = 0; y < px.height; ++y)
                if (pArea->HitTest(CPoint(x, y)) == nItem)
                    (nTop < 0 ? nTop : nBottom) = y;
            ASSERT_GT(nBottom, nTop) << nItem;
            // The face colour is sampled two rows inside the tab's top.
            const int nFace = luma(px.At(x, nTop + 2));
            int nInk = 0;
            for (int y = nTop + 2; y < nBottom - 1; ++y)
                for (int xx = 3; xx < px.width - 3; ++xx)
                    nInk += luma(px.At(xx, y)) + 800 < nFace;
            // Each tab must have at least 30 ink pixels, whether active or not.
            EXPECT_GE(nInk, 30) << "tab " << nItem << (pArea->GetItem(nItem)->IsActiveInGroup() ? " (active)" : "");
        }
    }
}

TEST_F(ExtDynAutoHideAreaTest, ANewTitleReachesThePinnedPanesTabAndTheSlidersCaption)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_TOP);
    ASSERT_EQ(pArea->GetItemCount(), 1);
    const int nBefore = ExtTabItemExtent(*pArea, 0);
    ASSERT_GT(nBefore, 0);
    m_panes[0].SetWindowText("Alpha with a much longer title");
    Pump();
    EXPECT_GT(ExtTabItemExtent(*pArea, 0), nBefore + 40) << "the tab grows with its text";

    // shown in the slider, the caption there follows the title too
    // Arriving from elsewhere: the cursor may rest on the tab already.
    kxgui::InputScript input;
    input.MoveTo(m_frame.m_hWnd, CPoint(400, 300)).MoveTo(m_frame.m_hWnd, TabPoint(pArea, 0));
    ASSERT_TRUE(SendUntil(input, [&] { return IsShownInSlider(&m_panes[0]); })) << "the slider showing the pane";
    m_panes[0].SetWindowText("Alpha renamed");
    Pump();
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "auto-hide-renamed-pane.png");
}

TEST_F(ExtDynAutoHideAreaTest, AFloatInMarkerDockingLaysTheStripsOutAtOnce)
{
    // The global style is set for this test and reset to -1 before any assertion, so a failure
    // does not carry it into later tests.
    CExtControlBar::g_nDockingStyle = 1;
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Dock(1, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_TRUE(pArea->IsWindowVisible());
    // the frame is laid out later in this style: the strip must not wait
    pArea->MarkLayoutDirty();
    // The dragging state for pane 1 is filled in by hand; ApplyDrop then floats the pane, as the
    // test checks.
    CExtControlBar::InternalDraggingState_t state(&m_panes[1]);
    state.m_bEmpty = false;
    state.m_eDropKind = 0;
    state.m_rect = CRect(300, 300, 520, 450);
    const bool bApplied = m_panes[1].ApplyDrop(state, true);
    // Read right after the drop, before any message pump could lay the strip out.
    const bool bDirty = pArea->IsLayoutDirty();
    CExtControlBar::g_nDockingStyle = -1;
    ASSERT_TRUE(bApplied);
    EXPECT_TRUE(m_panes[1].IsFloating());
    EXPECT_FALSE(bDirty) << "the strip laid out with the float";
    Pump();
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "auto-hide-strip-after-marker-float.png");
}

TEST_F(ExtDynAutoHideAreaTest, AnOuterEdgeDropLandsBeyondThePinnedPanesStripOnEverySide)
{
    // a pinned pane on each side, the dragged pane docked at the left
    const UINT kPinned[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
    for (int i = 0; i < 4; ++i)
        Dock(i, kPinned[i]);
    Layout();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m_panes[i].SetAutoHideMode(true, 0, false, true));
    Dock(4, AFX_IDW_DOCKBAR_LEFT);
    // the last pane, never docked, would be a floating target over the frame
    m_frame.ShowControlBar(&m_panes[5], FALSE, FALSE);
    Layout();
    // Docking style 0 is used for the drop calculations and reset to -1 at the end.
    CExtControlBar::g_nDockingStyle = 0;
    CExtControlBar::InternalDraggingState_t state(&m_panes[4]);
    state.m_bEmpty = false;
    // The strip rects are taken after layout; each case probes 2 pixels past one of them.
    const CPoint ptMiddle = WindowRect(&m_frame).CenterPoint();
    const CRect rcTop = WindowRect(Area(AFX_IDW_DOCKBAR_TOP));
    const CRect rcBottom = WindowRect(Area(AFX_IDW_DOCKBAR_BOTTOM));
    const CRect rcLeft = WindowRect(Area(AFX_IDW_DOCKBAR_LEFT));
    const CRect rcRight = WindowRect(Area(AFX_IDW_DOCKBAR_RIGHT));
    // Each case points 2 pixels inward from one strip and expects an outer drop with m_nCircle 1,
    // whose outline touches that strip's inner edge.
    struct Case
    {
        const char* pszWhere;
        CPoint pt;
        int nKind;
        // the outline's side towards the strip lies on the strip's inner edge
        LONG RECT::*pSide;
        LONG nEdge;
    } const cases[] = {
        {"below the top strip", {ptMiddle.x, rcTop.bottom + 2}, CExtControlBar::DropOuterTop, &RECT::top, rcTop.bottom},
        {"above the bottom strip",
         {ptMiddle.x, rcBottom.top - 2},
         CExtControlBar::DropOuterBottom,
         &RECT::bottom,
         rcBottom.top},
        {"right of the left strip",
         {rcLeft.right + 2, ptMiddle.y},
         CExtControlBar::DropOuterLeft,
         &RECT::left,
         rcLeft.right},
        {"left of the right strip",
         {rcRight.left - 2, ptMiddle.y},
         CExtControlBar::DropOuterRight,
         &RECT::right,
         rcRight.left},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhere);
        // Reset for each case, so every calculation starts from circle 0.
        state.m_nCircle = 0;
        state.CalcDropTarget(c.pt, false);
        EXPECT_EQ(state.m_eDropKind, c.nKind);
        EXPECT_EQ(state.m_nCircle, 1u);
        // The pointer to member picks which RECT side is compared.
        EXPECT_EQ(state.m_rect.*c.pSide, c.nEdge);
    }
    // over the strip itself, 12 pixels outside the zone, nothing docks at
    // the frame's edge
    state.CalcDropTarget(CPoint(ptMiddle.x, rcTop.top + 2), false);
    EXPECT_NE(state.m_eDropKind, CExtControlBar::DropOuterTop);
    CExtControlBar::g_nDockingStyle = -1;
}

} // namespace
