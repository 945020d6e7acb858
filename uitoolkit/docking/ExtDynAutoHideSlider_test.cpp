// The slider: a pinned pane slides out on hover with its docked size and
// borrowed content, closes once mouse and focus have left, resizes at its
// inner edge, and never leaves its thread hooks behind.
#include "tests/support/toolkit/ExtAutoHideStage.h"
#include "tests/support/toolkit/ExtReadingOrderTheme.h"
#include "tests/support/toolkit/ExtTestThemes.h"
#include "tests/support/toolkit/RefusedWindowClass.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace dyn_auto_hide_slider_test
{

// Builds on the stage's frame and panes with two helpers. One pins pane 0 at the top through its
// auto-hide button and records the height it had while docked. The other parks the mouse over the
// frame's free area so the slider's close timer can run.
class ExtDynAutoHideSliderTest : public ExtAutoHideStage
{
protected:
    // Alpha docked at the top and pinned with its auto-hide button; the
    // click slides it out at once.
    void PinTopPaneByButton()
    {
        // Docking and laying out first gives the pane a docked caption, so the button's visibility
        // is judged for a docked pane.
        Dock(0, AFX_IDW_DOCKBAR_TOP);
        Layout();
        auto* pButton = m_panes[0].Button<CExtBarNcAreaButtonAutoHide>();
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->OnQueryVisibility());
        // Read before the click, so later checks can compare the slider's height, and the height
        // left after a drag that did not finish, against the docked value.
        m_nDockedHeight = m_panes[0].m_sizeDockedH.cy;
        // ClickButton returns once the predicate holds; the pane reporting auto-hide mode is the
        // sign that the click took effect.
        ASSERT_TRUE(ClickButton(pButton, [&] { return m_panes[0].IsAutoHideMode(); }));
    }
    // Moves the mouse to the middle of the frame's free area, away from
    // the strip and the slider.
    void MoveMouseAway()
    {
        CRect rc;
        m_frame.GetClientRect(&rc);
        // Horizontally centred and 30 pixels above the client bottom, which for a top strip lies
        // below both the strip and the slider's inner edge.
        MoveMouse(CPoint(rc.CenterPoint().x, rc.bottom - 30));
    }

    // Stays 0 until PinTopPaneByButton runs; each test that compares against it calls that helper
    // first.
    LONG m_nDockedHeight = 0;
};

TEST_F(ExtDynAutoHideSliderTest, TheButtonPinsThePaneAndHoverOnItsTabSlidesItOutWithItsContent)
{
    PinTopPaneByButton();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_TOP);
    ASSERT_TRUE(m_panes[0].IsAutoHideMode());
    EXPECT_FALSE(m_panes[0].IsWindowVisible());
    ASSERT_EQ(pArea->GetItemCount(), 1);
    EXPECT_TRUE(pArea->IsWindowVisible());
    // Pinned by the button, it slides out at once; the mouse elsewhere
    // closes it again.
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    // With no focus inside, the mouse leaving is enough to start the close.
    MoveMouseAway();
    ASSERT_TRUE(PumpUntil([&] { return !Slider()->IsWindowVisible(); }));
    // A null hook owner after the close shows that closing removed the thread hooks the slider
    // installed while it was open.
    EXPECT_EQ(CExtDynAutoHideSlider::GetHookOwner(), nullptr);
    // While shown, the content child is reparented into the slider; the close must hand it back to
    // its pane.
    EXPECT_EQ(m_panes[0].m_child.GetParent(), &m_panes[0]);

    // TabPoint(pArea, 0) is on the strip's first and only tab, so hovering there reopens the same
    // pane.
    MoveMouse(TabPoint(pArea, 0));
    ASSERT_TRUE(PumpUntil([&] { return IsShownInSlider(&m_panes[0]); }));
    CExtDynAutoHideSlider* pSlider = Slider();
    const CRect rcSlider = WindowRect(pSlider);
    // The slide takes the docked height captured before pinning, and its top edge touches the
    // strip's bottom edge.
    EXPECT_EQ(rcSlider.Height(), m_nDockedHeight);
    EXPECT_EQ(rcSlider.top, WindowRect(pArea).bottom);
    EXPECT_EQ(m_panes[0].m_child.GetParent(), pSlider);
    CRect rcClient;
    pSlider->GetClientRect(&rcClient);
    // The borrowed child is sized to fill the slider's client area exactly.
    EXPECT_EQ(WindowRect(&m_panes[0].m_child).Size(), rcClient.Size());
    // Hooks are owned by the slider only while it shows a pane, as the null checks after each
    // close confirm.
    EXPECT_EQ(CExtDynAutoHideSlider::GetHookOwner(), pSlider);
    EXPECT_EQ(pArea->GetSelectedIndex(), 0);
}

TEST_F(ExtDynAutoHideSliderTest, AFrameWhoseSliderOrStripCannotBeMadeFailsSoundly)
{
    // Each case names the window class to refuse and how many slider windows the failed install
    // leaves behind. With the strip class refused, one slider remains and no strip.
    struct Case
    {
        const char* pszClass;
        int nSliders; // left in the frame once the call failed
    } const cases[] = {{"Quorbis-TabWindow", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszClass);
        CTestDockFrame frame(CTestDockFrame::Kind::PlainFrame);
        ASSERT_TRUE(frame.CreateTestFrame(CRect(20, 20, 500, 400)));
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&frame));
        {
            // The refusal is scoped, so it ends before the children are counted and the frame is
            // destroyed.
            CRefusedWindowClass refused(c.pszClass);
            ASSERT_TRUE(refused.IsHooked());
            // The install must report failure, and exactly one creation must have been refused.
            EXPECT_FALSE(CExtControlBar::InstallAutoHideAreas(&frame));
            EXPECT_EQ(refused.Refusals(), 1);
        }
        // Heap soundness is checked after the failure, so a half-built install that freed
        // something twice or wrote past a block shows up here.
        EXPECT_TRUE(ProcessHeapsAreSound());
        int nSliders = 0;
        int nStrips = 0;
        // Only direct children of the frame are walked. Each is counted by class name, with the
        // zeroed 64-character buffer making a name that fails to load compare unequal to both.
        for (HWND h = ::GetWindow(frame.m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
        {
            char szClass[64] = {};
            ::GetClassNameA(h, szClass, sizeof(szClass));
            nSliders += std::strcmp(szClass, "Quorbis-AutohideSlider") == 0 ? 1 : 0;
            nStrips += std::strcmp(szClass, "Quorbis-TabWindow") == 0 ? 1 : 0;
        }
        EXPECT_EQ(nSliders, c.nSliders);
        EXPECT_EQ(nStrips, 0);
        // Destroying the temporary frame and pumping lets its destruction messages run before the
        // next case or the stage's own frame is used.
        frame.DestroyWindow();
        Pump();
    }
    // The stage's frame, made without the refusal, slides its panes out.
    ASSERT_TRUE(kxgui::Activate(m_frame.m_hWnd));
    PinTopPaneByButton();
    EXPECT_TRUE(IsShownInSlider(&m_panes[0]));
    EXPECT_TRUE(ProcessHeapsAreSound());
}

TEST_F(ExtDynAutoHideSliderTest, TheSliderStaysOpenWhileTheFocusIsInsideAndClosesWhenItLeaves)
{
    PinTopPaneByButton();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    // Focus in the content child is the condition under test; the mouse moving away would
    // otherwise close the slider.
    m_panes[0].m_child.SetFocus();
    MoveMouseAway();
    // Well beyond the close delay.
    const DWORD dwStart = ::GetTickCount();
    // The predicate only turns true after 900 ms, so this is a timed wait and its result is not
    // checked; any close timer has had time to fire by then.
    PumpUntil([&] { return ::GetTickCount() - dwStart > 900; });
    EXPECT_TRUE(IsShownInSlider(&m_panes[0]));
    EXPECT_TRUE(Slider()->IsFocusInside());

    // With the mouse already away, moving the focus out is the last condition left, so the slider
    // closes.
    m_frame.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !Slider()->IsWindowVisible(); }));
    EXPECT_EQ(CExtDynAutoHideSlider::GetHookOwner(), nullptr);
    EXPECT_EQ(m_panes[0].m_child.GetParent(), &m_panes[0]);
    // After the close, no tab on the strip remains selected, shown by the index -1.
    EXPECT_EQ(Area(AFX_IDW_DOCKBAR_TOP)->GetSelectedIndex(), -1);
}

TEST_F(ExtDynAutoHideSliderTest, DraggingTheInnerEdgeSetsTheDockedHeightTheNextSlideUses)
{
    PinTopPaneByButton();
    CExtDynAutoHideSlider* pSlider = Slider();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    CRect rc = WindowRect(pSlider);
    CPoint ptEdge(rc.CenterPoint().x, rc.bottom - 2);
    // WM_NCHITTEST takes screen coordinates in lParam. Two pixels inside the bottom of a top
    // slider is its inner edge, which answers HTBOTTOM.
    ASSERT_EQ(pSlider->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptEdge.x, ptEdge.y)), HTBOTTOM);
    // The point is converted to the frame's client coordinates because the input script moves
    // relative to the frame's window.
    m_frame.ScreenToClient(&ptEdge);
    // Each step done apart: the hook reads the cursor where it is now.
    kxgui::InputScript press;
    press.MoveTo(m_frame.m_hWnd, ptEdge).ButtonDown();
    // SendUntil sends the script and waits for the predicate; the press alone must put the slider
    // into resize mode.
    ASSERT_TRUE(SendUntil(press, [&] { return pSlider->IsResizing(); }));
    // The dragged edge goes where the cursor is, two pixels below where it
    // was grabbed.
    const LONG nExpected = rc.Height() - 2 + 60;
    kxgui::InputScript move;
    move.MoveTo(m_frame.m_hWnd, ptEdge + CSize(0, 60));
    ASSERT_TRUE(SendUntil(move, [&] { return WindowRect(pSlider).Height() == nExpected; }));
    kxgui::InputScript release;
    release.ButtonUp();
    ASSERT_TRUE(SendUntil(release, [&] { return !pSlider->IsResizing(); }));
    // The release stores the dragged height as the pane's docked height.
    EXPECT_EQ(m_panes[0].m_sizeDockedH.cy, nExpected);

    // The slider is closed directly and then reopened through the strip, so the height seen on
    // reopening must come from the stored docked height.
    pSlider->SlideBar(&m_panes[0], false, false);
    Area(AFX_IDW_DOCKBAR_TOP)->SelectItem(0, true, true);
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    EXPECT_EQ(WindowRect(pSlider).Height(), nExpected);
}

TEST_F(ExtDynAutoHideSliderTest, AnEdgeReleasedOverAnotherProgramStopsResizingAndTheSliderStillCloses)
{
    PinTopPaneByButton();
    CExtDynAutoHideSlider* pSlider = Slider();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    const CRect rc = WindowRect(pSlider);
    CPoint ptEdge(rc.CenterPoint().x, rc.bottom - 2);
    m_frame.ScreenToClient(&ptEdge);
    kxgui::InputScript press;
    press.MoveTo(m_frame.m_hWnd, ptEdge).ButtonDown();
    ASSERT_TRUE(SendUntil(press, [&] { return pSlider->IsResizing(); }));
    // Released over the desktop, beyond the frame: the up goes to the
    // desktop's thread, past this thread's hooks.
    CRect rcFrame = WindowRect(&m_frame);
    const CPoint ptDesktop(rcFrame.right + 100, rcFrame.bottom + 100);
    // Asserted so the release point really lies on the desktop window and no other window can take
    // the release.
    ASSERT_EQ(::WindowFromPoint(ptDesktop), ::GetDesktopWindow());
    CPoint ptOutside = ptDesktop;
    // MoveTo is relative to the frame, so the desktop point is expressed in frame client
    // coordinates even though it lies outside the frame.
    m_frame.ScreenToClient(&ptOutside);
    kxgui::InputScript release;
    release.MoveTo(m_frame.m_hWnd, ptOutside).ButtonUp();
    // Resize mode must end after this release; the streamed text labels which of the two waits
    // failed.
    EXPECT_TRUE(SendUntil(release, [&] { return !pSlider->IsResizing(); })) << "the resize mode ending";
    // Back over the frame with no button held: the edge stays, and with the
    // mouse away from slider and strip the slider closes.
    MoveMouseAway();
    EXPECT_TRUE(PumpUntil([&] { return !pSlider->IsWindowVisible(); })) << "the slider closing";
    // A drag that ended outside leaves the docked height as it was before pinning, not the height
    // under the cursor.
    EXPECT_EQ(m_panes[0].m_sizeDockedH.cy, m_nDockedHeight);
    EXPECT_EQ(m_panes[0].m_child.GetParent(), &m_panes[0]);
}

TEST_F(ExtDynAutoHideSliderTest, ASlideIsAtLeastTwentyHighAndAtMostTheFreeArea)
{
    struct Case
    {
        LONG nDocked;
        bool bWholeFreeArea;
        LONG nExpected;
    };
    // The cases are 10, raised to a minimum of 20; 5000, cut to the whole free area, whose height
    // depends on the frame; and 120, kept as it is.
    const Case kCases[] = {{10, false, 20}, {5000, true, 0}, {120, false, 120}};
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    // Pinned directly rather than by the button, so the slider stays closed until SlideBar is
    // called.
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    CExtDynAutoHideSlider* pSlider = Slider();
    CRect rcFree;
    m_frame.GetClientRect(&rcFree);
    m_frame.ClientToScreen(&rcFree);
    // The free area is the frame's client area in screen coordinates, with its top moved to the
    // strip's bottom edge.
    rcFree.top = WindowRect(Area(AFX_IDW_DOCKBAR_TOP)).bottom;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.nDocked);
        // The docked height is written directly before each slide, so only SlideBar's clamping
        // decides the height.
        m_panes[0].m_sizeDockedH.cy = c.nDocked;
        pSlider->SlideBar(&m_panes[0], true, false);
        ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
        // For the oversized case the expected value is the free area's height, taken from the
        // frame rather than from the table.
        EXPECT_EQ(WindowRect(pSlider).Height(), c.bWholeFreeArea ? rcFree.Height() : c.nExpected);
        // Each case closes the slider, so the next case starts from a fresh slide.
        pSlider->SlideBar(&m_panes[0], false, false);
        EXPECT_FALSE(pSlider->IsWindowVisible());
    }
}

TEST_F(ExtDynAutoHideSliderTest, TheSlidersCaptionReadsRightToLeftOnlyWhenBitZeroOfTheModeSaysSo)
{
    PinTopPaneByButton();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    // only bit 0 of the mode says right to left
    EXPECT_EQ(ExtCaptionReadingOrderByMode(*Slider()), (std::vector<bool>{false, true, false, true}));
}

TEST_F(ExtDynAutoHideSliderTest, ClickingTheShownPanesAutoHideButtonPinsItBack)
{
    PinTopPaneByButton();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    auto* pButton = m_panes[0].Button<CExtBarNcAreaButtonAutoHide>();
    ASSERT_TRUE(pButton->OnQueryVisibility());
    // The button sits in the slider's caption now.
    m_panes[0].LayoutNcButtons();
    // m_rc is relative to the slider window's top-left corner, so adding that corner gives the
    // button's screen centre; the auto-hide button answers HTMINBUTTON.
    CPoint pt = WindowRect(Slider()).TopLeft() + pButton->m_rc.CenterPoint();
    EXPECT_EQ(m_panes[0].NcButtonsHitTest(pt), HTMINBUTTON);
    m_frame.ScreenToClient(&pt);
    kxgui::InputScript input;
    // Down and up go in one script: a full click on the button, not a drag.
    input.MoveTo(m_frame.m_hWnd, pt).ButtonDown().ButtonUp();
    ASSERT_TRUE(SendUntil(input, [&] { return !m_panes[0].IsAutoHideMode(); }));
    Layout();
    EXPECT_TRUE(m_panes[0].IsWindowVisible());
    EXPECT_FALSE(Slider()->IsWindowVisible());
    // Unpinning removes the pane's item from the strip, returns the child to the pane and drops
    // the hooks.
    EXPECT_EQ(Area(AFX_IDW_DOCKBAR_TOP)->GetItemCount(), 0);
    EXPECT_EQ(m_panes[0].m_child.GetParent(), &m_panes[0]);
    EXPECT_EQ(CExtDynAutoHideSlider::GetHookOwner(), nullptr);
}

TEST_F(ExtDynAutoHideSliderTest, ThePanesViewCommandSlidesItOutAndFocusesItsContent)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    ASSERT_FALSE(Slider()->IsWindowVisible());
    // Focus starts on the frame, so the command's move of the focus into the content can be seen.
    m_frame.SetFocus();
    // Run twice: the second time the slider already shows the pane and the
    // command only takes the focus back into it.
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        SCOPED_TRACE(nRun);
        // The slider is closed on the first run and still open on the second, since nothing is
        // pumped between runs.
        ASSERT_EQ(IsShownInSlider(&m_panes[0]), nRun == 1);
        ASSERT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, kIdPane, true));
        ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
        // The pane stays pinned and hidden; only the slider shows its content.
        EXPECT_TRUE(m_panes[0].IsAutoHideMode()) << "the command slides the pane out, it does not pin it back";
        EXPECT_EQ(Area(AFX_IDW_DOCKBAR_TOP)->GetSelectedIndex(), 0);
        EXPECT_FALSE(m_panes[0].IsWindowVisible());
        EXPECT_EQ(::GetFocus(), m_panes[0].m_child.m_hWnd);
        EXPECT_EQ(m_panes[0].m_child.GetParent(), Slider());
        // No pumping: the slider's close timer must not run before the
        // second command.
        m_frame.SetFocus();
    }
}

// The command brings the focus back to the pane's frame first when it is
// in a floating pane or nowhere: the strip slides out only for a frame that
// holds the focus.
TEST_F(ExtDynAutoHideSliderTest, ThePanesViewCommandSlidesItOutFromAFloatingPaneOrWithoutFocus)
{
    // Pane 1 is docked left and then floated at screen point (500, 300), and pane 0 is pinned at
    // the top, so focus can be placed in a floating pane.
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Dock(1, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    m_frame.FloatControlBar(&m_panes[1], CPoint(500, 300));
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    ASSERT_TRUE(m_panes[1].IsFloating());
    // Two starting focuses: the floating pane's content, and none at all, set by passing null to
    // SetFocus.
    const struct
    {
        const char* where;
        HWND hFocus;
    } cases[] = {{"in a floating pane", m_panes[1].m_child.m_hWnd}, {"nowhere", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        ASSERT_FALSE(Slider()->IsWindowVisible());
        ::SetFocus(c.hFocus);
        // Confirms the starting focus took, so the case really begins from that focus.
        ASSERT_EQ(::GetFocus(), c.hFocus);
        ASSERT_TRUE(CExtControlBar::ToggleFrameBarByCommand(&m_frame, kIdPane, true));
        EXPECT_TRUE(IsShownInSlider(&m_panes[0]));
        EXPECT_EQ(Area(AFX_IDW_DOCKBAR_TOP)->GetSelectedIndex(), 0);
        EXPECT_EQ(::GetFocus(), m_panes[0].m_child.m_hWnd);
        Slider()->SlideBar(&m_panes[0], false, false);
        Pump();
    }
}

TEST_F(ExtDynAutoHideSliderTest, DestroyingTheFrameWhileTheSliderResizesLeavesNoHook)
{
    PinTopPaneByButton();
    CExtDynAutoHideSlider* pSlider = Slider();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    CRect rc = WindowRect(pSlider);
    CPoint ptEdge(rc.CenterPoint().x, rc.bottom - 2);
    m_frame.ScreenToClient(&ptEdge);
    kxgui::InputScript press;
    press.MoveTo(m_frame.m_hWnd, ptEdge).ButtonDown();
    ASSERT_TRUE(SendUntil(press, [&] { return pSlider->IsResizing(); }));
    // A cancel is refused while resizing; the destruction must unhook all
    // the same.
    m_app.m_pMainWnd = nullptr;
    m_frame.DestroyWindow();
    // Checked at once, with the button still held and resize mode still on, so destruction alone
    // must have removed the hooks.
    EXPECT_EQ(CExtDynAutoHideSlider::GetHookOwner(), nullptr);
    kxgui::InputScript release;
    release.ButtonUp();
    // Releases the button that is still down, so later tests do not start with it held.
    release.Send();
    kxgui::PumpUntilIdle();
}

TEST_F(ExtDynAutoHideSliderTest, StripsAndASlidPaneInEachTheme)
{
    // Theme 0 is skipped. Panes are docked and pinned only on the first pass; later passes only
    // install the next theme and lay out again.
    for (int nTheme = 1; nTheme < kExtTestThemeCount; ++nTheme)
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme));
        if (nTheme == 1)
        {
            Dock(0, AFX_IDW_DOCKBAR_LEFT);
            Dock(1, AFX_IDW_DOCKBAR_BOTTOM);
            Dock(4, AFX_IDW_DOCKBAR_TOP);
            Dock(5, AFX_IDW_DOCKBAR_RIGHT);
            Layout();
            ASSERT_TRUE(m_panes[1].TabInto(&m_panes[2], -1, nullptr, true));
            ASSERT_TRUE(m_panes[1].TabInto(&m_panes[3], -1, nullptr, true));
            Layout();
            ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
            ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, true, true));
            ASSERT_TRUE(m_panes[4].SetAutoHideMode(true, 0, true, true));
            ASSERT_TRUE(m_panes[5].SetAutoHideMode(true, 0, true, true));
        }
        Layout();
        ASSERT_EQ(Area(AFX_IDW_DOCKBAR_BOTTOM)->GetItemCount(), 3);
        Slider()->SlideBar(&m_panes[0], true, false);
        ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
        // Frame, children and backgrounds are redrawn at once under the new theme before the
        // capture.
        m_frame.RedrawWindow(nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        Pump();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_frame.m_hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        // The capture is only checked for being non-empty and is saved per theme for inspection.
        kxgui::SaveArtifact(shot, std::string("autohide-") + ExtTestThemeName(nTheme) + ".png");
        Slider()->SlideBar(&m_panes[0], false, false);
    }
    g_PaintManager.InstallPaintManager(nullptr);
}

TEST_F(ExtDynAutoHideSliderTest, OnlyTheInnerEdgeOfTheFrameLiesInsideTheSlider)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Dock(1, AFX_IDW_DOCKBAR_BOTTOM);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    ASSERT_TRUE(m_panes[1].SetAutoHideMode(true, 0, true, true));
    Layout();
    m_frame.SetFocus();
    CExtDynAutoHideSlider* pSlider = Slider();
    struct Case
    {
        const char* pszSide;
        UINT nSide;
        int nPane;
    } const cases[] = {{"top", AFX_IDW_DOCKBAR_TOP, 0}, {"bottom", AFX_IDW_DOCKBAR_BOTTOM, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszSide);
        Area(c.nSide)->SelectItem(0, true, true);
        ASSERT_TRUE(IsShownInSlider(&m_panes[c.nPane]));
        Pump();
        const CRect rc = WindowRect(pSlider);
        const int w = rc.Width(), h = rc.Height();
        RECT rcFrame = {};
        // The frame rectangle is relative to the slider window. Edges pushed 2 pixels outside it
        // are not drawn, so only the inner edge of the frame falls inside the window.
        pSlider->CalcNcRects(nullptr, &rcFrame, nullptr);
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pSlider->m_hWnd, false);
        ASSERT_FALSE(shot.IsEmpty());
        // The middle column keeps the sampled pixels away from the corners.
        const int x = w / 2;
        if (c.nSide == AFX_IDW_DOCKBAR_TOP)
        {
            // For the top slider, the left, top and right sides sit outside and the bottom is at
            // h. The last row holds the dark shadow colour, with the shadow colour just above it.
            EXPECT_EQ(CRect(rcFrame), CRect(-2, -2, w + 2, h));
            EXPECT_EQ(shot.At(x, h - 1), g_PaintManager->GetColor(COLOR_3DDKSHADOW, pSlider));
            EXPECT_EQ(shot.At(x, h - 2), g_PaintManager->GetColor(COLOR_3DSHADOW, pSlider));
        }
        else
        {
            // For the bottom slider the top edge is at 0 and the others are outside, so row 1
            // carries the highlight colour.
            EXPECT_EQ(CRect(rcFrame), CRect(-2, 0, w + 2, h + 2));
            EXPECT_EQ(shot.At(x, 1), g_PaintManager->GetColor(COLOR_3DHIGHLIGHT, pSlider));
        }
        pSlider->SlideBar(&m_panes[c.nPane], false, false);
    }
}

TEST_F(ExtDynAutoHideSliderTest, ARightButtonReleasedOverTheSliderTakesTheFocusIntoIt)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    m_frame.SetFocus();
    Area(AFX_IDW_DOCKBAR_TOP)->SelectItem(0, true, true);
    CExtDynAutoHideSlider* pSlider = Slider();
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    Pump();
    // outside the slider nothing changes
    CRect rcFrameClient;
    m_frame.GetClientRect(&rcFrameClient);
    m_frame.ClientToScreen(&rcFrameClient);
    const CPoint ptOutside(rcFrameClient.CenterPoint().x, rcFrameClient.bottom - 20);
    kxgui::MoveMouseTo(ptOutside);
    // The hook is called directly. It returns false in both cases, so it never consumes the click,
    // and only the focus tells the two points apart.
    EXPECT_FALSE(pSlider->OnHookMouseClick(2, false, false, ptOutside.x, ptOutside.y));
    // With the cursor outside the slider, the focus stays on the frame.
    EXPECT_EQ(::GetFocus(), m_frame.m_hWnd);
    // over its content the release brings the focus in
    const CPoint ptContent = WindowRect(&m_panes[0].m_child).CenterPoint();
    kxgui::MoveMouseTo(ptContent);
    EXPECT_FALSE(pSlider->OnHookMouseClick(2, false, false, ptContent.x, ptContent.y));
    EXPECT_EQ(::GetFocus(), m_panes[0].m_child.m_hWnd);
}

// A close button that answers the tip question with a chosen code and
// notes the instance it was asked with.
class CTipProbeButton : public CExtBarNcAreaButtonClose
{
public:
    using CExtBarNcAreaButtonClose::CExtBarNcAreaButtonClose;
    // Records the instance handle the caller put into the tool info and supplies a heap copy of
    // the text. The returned code decides, per the test, whether a tip appears.
    INT_PTR OnToolHitTest(CPoint, TOOLINFO* pTI) override
    {
        m_hAskedInstance = pTI->hinst;
        pTI->lpszText = ::_strdup("Probe");
        return m_nAnswer;
    }
    // Zero by default, the answer the test expects to yield no tip.
    INT_PTR m_nAnswer = 0;
    HINSTANCE m_hAskedInstance = nullptr;
};

TEST_F(ExtDynAutoHideSliderTest, ACaptionButtonTipInTheSliderNeedsAPositiveAnswerToTheModulesQuestion)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    m_frame.SetFocus();
    Area(AFX_IDW_DOCKBAR_TOP)->SelectItem(0, true, true);
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    auto* pClose = m_panes[0].Button<CExtBarNcAreaButtonClose>();
    ASSERT_NE(pClose, nullptr);
    // The pane's close button is swapped in place for the probe, and the original is deleted once
    // the array no longer refers to it.
    auto* pProbe = new CTipProbeButton(&m_panes[0]);
    for (INT_PTR i = 0; i < m_panes[0].m_arrNcButtons.GetSize(); ++i)
        if (m_panes[0].m_arrNcButtons[i] == pClose)
            m_panes[0].m_arrNcButtons[i] = pProbe;
    delete pClose;
    CExtDynAutoHideSlider* pSlider = Slider();
    // Painting the non-client area lays out the caption buttons, giving the probe the non-empty
    // rectangle checked next.
    pSlider->SendMessage(WM_NCPAINT);
    Pump();
    ASSERT_FALSE(pProbe->m_rc.IsRectEmpty());
    CExtPopupMenuTipWnd* pTip = m_panes[0].GetNcButtonsTipWnd();
    ASSERT_NE(pTip, nullptr);
    // The probe's m_rc is relative to the slider window, so adding the window origin puts the
    // cursor on the probe.
    kxgui::MoveMouseTo(WindowRect(pSlider).TopLeft() + pProbe->m_rc.CenterPoint());
    Pump();
    // A resource instance of its own tells the two instances apart.
    const HINSTANCE hResources = ::AfxGetResourceHandle();
    ::AfxSetResourceHandle(::GetModuleHandleA("kernel32.dll"));
    // Zero expects an empty tip text; kIdPane is positive and expects the probe's text.
    for (const INT_PTR nAnswer : {INT_PTR(0), INT_PTR(kIdPane)})
    {
        SCOPED_TRACE(nAnswer);
        // The tip, its text and the probe's record are reset on each pass, so nothing left from
        // the previous pass can satisfy the checks.
        pTip->Hide();
        pTip->m_sText.Empty();
        pProbe->m_nAnswer = nAnswer;
        pProbe->m_hAskedInstance = nullptr;
        pSlider->UpdateNcButtonHover();
        // The resource handle was moved to another module, so equality with the instance handle
        // shows that the instance handle, not the resource handle, is passed.
        EXPECT_EQ(pProbe->m_hAskedInstance, ::AfxGetInstanceHandle());
        EXPECT_EQ(pTip->m_sText, nAnswer > 0 ? CString("Probe") : CString());
    }
    ::AfxSetResourceHandle(hResources);
    pTip->Hide();
}

TEST_F(ExtDynAutoHideSliderTest, TheBarsMenuOpensAtTheCursorOnlyWhileTheCursorIsOnTheCaption)
{
    Dock(0, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    m_frame.SetFocus();
    Area(AFX_IDW_DOCKBAR_TOP)->SelectItem(0, true, true);
    ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
    CExtDynAutoHideSlider* pSlider = Slider();
    Pump();
    RECT rcCaption = {};
    // The caption rectangle is relative to the slider window; it must be non-empty for the caption
    // point to mean anything.
    pSlider->CalcNcRects(nullptr, nullptr, &rcCaption);
    ASSERT_FALSE(::IsRectEmpty(&rcCaption));
    // on the caption's text, away from its buttons
    const CPoint ptCaption =
        WindowRect(pSlider).TopLeft() + CPoint(rcCaption.left + 10, (rcCaption.top + rcCaption.bottom) / 2);
    const CPoint ptContent = WindowRect(&m_panes[0].m_child).CenterPoint();
    // Popup animation is saved and turned off, so the menu is in place when its position is read;
    // it is restored after the loop.
    const int nAnimation = g_nDefaultAnimationKind;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    struct Case
    {
        const char* pszName;
        CPoint ptCursor;
        CPoint ptMessage;
        bool bMenu;
    } const cases[] = {{"cursor on the caption", ptCaption, ptContent, true},
                       {"cursor on the content", ptContent, ptCaption, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        kxgui::MoveMouseTo(c.ptCursor);
        Pump();
        // The system may land the cursor a pixel off.
        CPoint ptCursor;
        ASSERT_TRUE(::GetCursorPos(&ptCursor));
        // Allows a combined x and y drift of at most two pixels between the requested and the
        // actual cursor position.
        ASSERT_LE(std::abs(ptCursor.x - c.ptCursor.x) + std::abs(ptCursor.y - c.ptCursor.y), 2);
        ASSERT_TRUE(IsShownInSlider(&m_panes[0]));
        // Only the events raised by this case's context-menu message are counted.
        m_frame.m_arrPopupMenuEvents.clear();
        pSlider->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pSlider->m_hWnd),
                             MAKELPARAM(c.ptMessage.x, c.ptMessage.y));
        Pump();
        const bool bBarsMenu = std::any_of(m_frame.m_arrPopupMenuEvents.begin(), m_frame.m_arrPopupMenuEvents.end(),
                                           [&](const CTestDockFrame::PopupMenuRecord& r)
                                           { return r.nEventType == 4 && r.hWndSource == m_panes[0].m_hWnd; });
        EXPECT_EQ(bBarsMenu, c.bMenu);
        if (c.bMenu)
        {
            CExtPopupMenuWnd* pShown = CExtPopupMenuTracker::Instance().GetTopPopup();
            ASSERT_NE(pShown, nullptr);
            // The menu's top-left corner sits at the real cursor, not at the message point.
            EXPECT_EQ(WindowRect(pShown).TopLeft(), ptCursor);
        }
        // Any open popup is closed so the next case starts with no menu.
        CloseActivePopupTree();
        Pump();
    }
    g_nDefaultAnimationKind = nAnimation;
}

TEST_F(ExtDynAutoHideSliderTest, ASlideTheFrameHasNoRoomForLeavesTheTabDeselected)
{
    Dock(0, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    ASSERT_TRUE(m_panes[0].SetAutoHideMode(true, 0, true, true));
    Layout();
    // a client area 15 pixels high
    CRect rcWindow, rcClient;
    m_frame.GetWindowRect(&rcWindow);
    m_frame.GetClientRect(&rcClient);
    // The new window height is the non-client height plus 15. For example, a 400-high window with
    // a 360-high client becomes 55 high, which leaves a 15-high client.
    m_frame.SetWindowPos(nullptr, 0, 0, rcWindow.Width(), rcWindow.Height() - rcClient.Height() + 15,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    m_frame.GetClientRect(&rcClient);
    // The client area is below MinSlideSize, so a slide cannot fit.
    ASSERT_LT(rcClient.Height(), CExtDynAutoHideSlider::MinSlideSize);
    m_frame.SetFocus();
    CExtDynAutoHideArea* pArea = Area(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_EQ(pArea->GetItemCount(), 1);
    pArea->SelectItem(0, true, true);
    // The slide is refused, and the tab is not left selected with nothing shown.
    EXPECT_FALSE(Slider()->IsShowingBar());
    EXPECT_EQ(pArea->GetSelectedIndex(), -1);
}

// The stage's panes in a frame laid out right to left.
class ExtDynAutoHideSliderRtlTest : public ::testing::Test
{
protected:
    // Builds a mirrored frame and two panes, one docked at the top and one at the left. Each gets
    // a content child, is docked, laid out and pinned, and the frame is then laid out again and
    // pumped idle.
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.Create(nullptr, "Kestrelux right to left", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   CRect(0, 0, 900, 650), nullptr, nullptr, WS_EX_LAYOUTRTL));
        m_app.m_pMainWnd = &m_frame;
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(CExtControlBar::InstallAutoHideAreas(&m_frame));
        const UINT nSides[2] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT};
        for (int i = 0; i < 2; ++i)
        {
            CAutoHidePane& pane = m_panes[i];
            // The panes use IDs AFX_IDW_CONTROLBAR_FIRST + 140 and + 141.
            ASSERT_TRUE(pane.Create(i == 0 ? "Top" : "Left", &m_frame, AFX_IDW_CONTROLBAR_FIRST + 140 + i,
                                    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
            pane.EnableDocking(CBRS_ALIGN_ANY);
            // Docked sizes: 150 high when horizontal and 180 wide when vertical.
            pane.m_sizeDockedH = CSize(300, 150);
            pane.m_sizeDockedV = CSize(180, 300);
            ASSERT_TRUE(pane.m_child.CreateEx(0, AfxRegisterWndClass(0), "content", WS_CHILD | WS_VISIBLE,
                                              CRect(0, 0, 10, 10), &pane, 1));
            static_cast<CExtDockBar*>(m_frame.GetControlBar(nSides[i]))
                ->GetCircleDockBar(1)
                ->DockControlBar(&pane, nullptr);
            // Laying out before pinning gives each pane its docked placement before it moves to a
            // strip.
            m_frame.RecalcLayout();
            ASSERT_TRUE(pane.SetAutoHideMode(true, 0, true, true));
        }
        // A final layout and idle pump place both strips before any test reads geometry.
        m_frame.RecalcLayout();
        PumpAppUntilIdle(m_app);
        m_frame.SetFocus();
    }
    // The main window pointer is cleared before the destroy, and the destroy is skipped if the
    // frame is already gone.
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        if (m_frame.GetSafeHwnd() != nullptr)
            m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    CExtDynAutoHideArea* Area(UINT nSide)
    {
        return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide))->GetAutoHideArea();
    }
    static CRect WindowRect(const CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc;
    }

    // Declared before the frame, so the application object exists before the frame is constructed
    // and is destroyed after it.
    CWinApp m_app{"Kestrelux"};
    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CAutoHidePane m_panes[2];
};

TEST_F(ExtDynAutoHideSliderRtlTest, EachPaneSlidesOutBesideItsStrip)
{
    CExtDynAutoHideArea* pTop = Area(AFX_IDW_DOCKBAR_TOP);
    CExtDynAutoHideArea* pLeft = Area(AFX_IDW_DOCKBAR_LEFT);
    CExtDynAutoHideArea* pRight = Area(AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_EQ(pTop->GetItemCount(), 1);
    ASSERT_EQ(pLeft->GetItemCount(), 1);
    CExtDynAutoHideSlider* pSlider = pTop->GetSlider();
    pTop->SelectItem(0, true, true);
    EXPECT_TRUE(pSlider->IsShowingBar() && pSlider->GetShownBar() == &m_panes[0]);
    pSlider->SlideBar(&m_panes[0], false, false);
    pLeft->SelectItem(0, true, true);
    ASSERT_TRUE(pSlider->IsShowingBar() && pSlider->GetShownBar() == &m_panes[1]);
    // on the screen the left strip stays at the left: the slider lies right
    // of it, against it, and inside the frame
    PumpAppUntilIdle(m_app);
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_frame.m_hWnd), "autohide-right-to-left.png");
    const CRect rcSlider = WindowRect(pSlider), rcLeft = WindowRect(pLeft), rcFrame = WindowRect(&m_frame);
    // Compared in screen coordinates: the slider's left edge touches the left strip's right edge
    // even though the frame is mirrored.
    EXPECT_EQ(rcSlider.left, rcLeft.right);
    EXPECT_LE(rcSlider.right, rcFrame.right);
    // The right strip holds no pane here, so it is only checked when it is visible.
    if (pRight->IsWindowVisible())
    {
        EXPECT_LE(rcSlider.right, WindowRect(pRight).left);
    }
}

TEST_F(ExtDynAutoHideSliderRtlTest, TheBandFacingTheFramesCentreResizesThePaneFromTheLeftStrip)
{
    CExtDynAutoHideArea* pLeft = Area(AFX_IDW_DOCKBAR_LEFT);
    pLeft->SelectItem(0, true, true);
    CExtDynAutoHideSlider* pSlider = pLeft->GetSlider();
    ASSERT_TRUE(pSlider->IsShowingBar() && pSlider->GetShownBar() == &m_panes[1]);
    PumpAppUntilIdle(m_app);
    const CRect rc = WindowRect(pSlider), rcStrip = WindowRect(pLeft);
    ASSERT_EQ(rc.left, rcStrip.right);
    const CPoint ptBand(rc.right - 2, rc.CenterPoint().y);
    // Two pixels inside the right edge, the side facing the frame's centre, answers HTRIGHT; the
    // strip side answers HTCLIENT.
    ASSERT_EQ(pSlider->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptBand.x, ptBand.y)), HTRIGHT);
    EXPECT_EQ(pSlider->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + 2, rc.CenterPoint().y)), HTCLIENT)
        << "nothing resizes beside the strip";
    // each step sent apart: the hook reads the cursor where it is now
    kxgui::InputScript press;
    // The band point is already in screen coordinates, and moving relative to the desktop window
    // keeps it that way.
    press.MoveTo(::GetDesktopWindow(), ptBand).ButtonDown();
    press.Send();
    // Each wait pumps the application for at most 4000 ms.
    ASSERT_TRUE(PumpAppUntil(
        m_app, [&] { return pSlider->IsResizing(); }, 4000))
        << "the press on the band";
    kxgui::InputScript move;
    move.MoveTo(::GetDesktopWindow(), ptBand + CSize(30, 0));
    move.Send();
    // the dragged edge goes where the cursor is, two pixels right of where
    // it was grabbed
    ASSERT_TRUE(PumpAppUntil(
        m_app, [&] { return WindowRect(pSlider).right == ptBand.x + 30; }, 4000))
        << "the slider's inner edge following the cursor";
    kxgui::InputScript release;
    release.ButtonUp();
    release.Send();
    ASSERT_TRUE(PumpAppUntil(
        m_app, [&] { return !pSlider->IsResizing(); }, 4000))
        << "the release";
    // Only the right edge moved; the left edge still touches the strip.
    EXPECT_EQ(WindowRect(pSlider).left, rcStrip.right) << "its edge stays against the strip";
}

} // namespace
