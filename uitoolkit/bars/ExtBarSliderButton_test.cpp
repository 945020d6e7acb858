// The slider button in a tool bar of the periphery test frame (a tool bar
// with a slider and a scroll-bar button, a panel bar holding a window and
// the status bar with an icon pane and a pane control): its size and parts,
// presses that do nothing, the tracking loop held on an arrow, ended by
// other input and dragging the thumb, and the whole frame in four themes.
#include "uitoolkit/bars/ExtBarSliderButton.h"

#include "framework/win/Controls.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtStatusControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestThemes.h"
#include "tests/support/toolkit/ExtCapturingToolBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace bar_slider_button_test
{

using namespace kxtoolbar;

// Drives slider buttons hosted in a docked frame through real mouse and keyboard input, checking
// their measured sizes, part rectangles, scroll ranges and how the tracking loop steps, pauses,
// stops and drags the thumb. One frame is built for the whole suite and shared, and each test that
// changes a button's range or position puts it back at the end. Held presses are scripted by
// CTickScript, which runs a callback on each repeat-timer tick the loop takes from the queue, so
// input can be sent from inside the modal loop. Smaller stages build their own bars or buttons for
// the help mode, capture and layout cases.
const UINT kIdToolBar = AFX_IDW_CONTROLBAR_FIRST + 42;
const UINT kIdPanel = AFX_IDW_CONTROLBAR_FIRST + 43;
const UINT kBold = 0x7401;
const UINT kNoFace = 0x7420; // registered without icon and text
const UINT kIdIconPane = 101, kIdControlPane = 102, kIdEdit = 200;
// The command profile that both buttons' commands are registered in; it is reset when the suite
// ends.
const char* const kProfile = "slider-test";

// The frame that shows this family of bars together: the tool bar holds a
// slider (button 0) and a scroll bar (button 1), the panel bar a static
// window, and the status bar relays the system notifications.
class CPeripheryFrame : public CTestDockFrame
{
public:
    CPeripheryFrame() : CTestDockFrame(Kind::PlainFrame) {}

    bool CreatePeriphery()
    {
        // Each step returns false at its first failure, and SetUpTestSuite fails the suite on
        // that.
        if (!CreateTestFrame(CRect(20, 20, 620, 360), "Kestrelux slider test") ||
            !CExtControlBar::EnableFrameDocking(this) || !g_CmdManager->SetupProfile(kProfile, m_hWnd))
            return false;
        if (!m_toolBar.Create("Sliders", this, kIdToolBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC) ||
            !m_toolBar.LoadToolBarResource(128) || !m_toolBar.SetButtons(nullptr, 0))
            return false;
        // The scroll-bar button's command is registered by hand, so that command exists with
        // neither icon nor text.
        CExtCmdItem* pNoFace = g_CmdManager->NewCommand(kProfile, kNoFace);
        if (pNoFace == nullptr)
            return false;
        m_toolBar.SetOwner(this);
        m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
        m_pSlider = new CExtBarSliderButton(&m_toolBar, kBold);
        m_pScroll = new CExtBarSliderButton(&m_toolBar, kNoFace);
        if (!m_toolBar.InsertSpecButton(-1, m_pSlider, false) || !m_toolBar.InsertSpecButton(-1, m_pScroll, false))
            return false;
        // Slider mode: no scroll-button extent, so total 11 with no page gives a scrollable range
        // of 11.
        m_pSlider->SetScrollTotalRange(11);
        m_pSlider->SetScrollPos(5);
        // Scroll-bar mode: 12-pixel arrows, total 100 and page 10 give a range of 90 with the
        // position at 30.
        m_pScroll->SetScrollButtonExtentHorz(12);
        m_pScroll->SetScrollTotalRange(100);
        m_pScroll->SetScrollPageSize(10);
        m_pScroll->SetScrollPos(30);
        DockControlBar(&m_toolBar, AFX_IDW_DOCKBAR_TOP);

        if (!m_panel.Create("Panel", this, kIdPanel, WS_CHILD | WS_VISIBLE | CBRS_TOP))
            return false;
        m_panel.SetOwner(this);
        m_panel.EnableDocking(CBRS_ALIGN_ANY);
        ::CreateWindowExA(0, "STATIC", "Panel", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER, 0, 0, 90, 20,
                          m_panel.m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
        DockControlBar(&m_panel, AFX_IDW_DOCKBAR_TOP);

        if (!m_status.Create(this))
            return false;
        static const UINT kPanes[] = {ID_SEPARATOR, kIdIconPane, kIdControlPane};
        m_status.SetIndicators(kPanes, 3);
        m_status.SetPaneInfo(1, kIdIconPane, SBPS_NORMAL, 60);
        m_status.SetPaneInfo(2, kIdControlPane, SBPS_NORMAL, 90);
        m_status.SetPaneText(0, "Ready");
        m_status.SetPaneText(1, "Icon");
        // The information icon is given to the status bar's second pane.
        m_status.SendMessage(
            SB_SETICON, 1,
            reinterpret_cast<LPARAM>(::LoadImageA(nullptr, IDI_INFORMATION, IMAGE_ICON, 16, 16, LR_SHARED)));
        // The edit control is created as a child of the status bar and then placed in the control
        // pane.
        if (!m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), &m_status, kIdEdit))
            return false;
        m_edit.SetWindowText("control");
        if (!m_status.AddPaneControl(m_edit.m_hWnd, kIdControlPane, false))
            return false;
        RecalcLayout();
        return true;
    }

    // The sliders' commands stay enabled: a press updates its button first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // Only the update pass of these two commands is answered; everything else goes to the base
        // frame.
        if ((nID == kBold || nID == kNoFace) && nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr)
        {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        return CTestDockFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    CExtToolControlBar m_toolBar;
    CExtPanelControlBar m_panel;
    CExtStatusControlBar m_status;
    CEdit m_edit;
    CExtBarSliderButton* m_pSlider = nullptr; // the tool bar's
    CExtBarSliderButton* m_pScroll = nullptr;
};

// Runs a step of a script on every tick of the slider's repeat timer that
// the tracking loop takes from the queue, before the tick is applied.
class CTickScript
{
public:
    explicit CTickScript(std::function<void(int nTick)> fn) : m_fn(std::move(fn))
    {
        // Only one script can be active: the static pointer is what the hook reaches, and it is
        // cleared on destruction.
        s_pThis = this;
        // A thread-wide WH_GETMESSAGE hook sees messages as PeekMessage or GetMessage returns
        // them, including the tracking loop's own removals.
        m_hHook = ::SetWindowsHookExA(WH_GETMESSAGE, &CTickScript::Hook, nullptr, ::GetCurrentThreadId());
    }
    ~CTickScript()
    {
        ::UnhookWindowsHookEx(m_hHook);
        s_pThis = nullptr;
    }
    CTickScript(const CTickScript&) = delete;
    CTickScript& operator=(const CTickScript&) = delete;
    bool IsHooked() const { return m_hHook != nullptr; }
    int Ticks() const { return m_nTicks; }

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
        // Only timer ticks with the slider's timer ID that are being removed count; the loop's
        // PM_NOREMOVE peeks are ignored, so each tick is counted once.
        if (nCode == HC_ACTION && wParam == PM_REMOVE && s_pThis != nullptr && pMsg->message == WM_TIMER &&
            pMsg->wParam == CExtBarSliderButton::kStepTimerID)
            s_pThis->m_fn(s_pThis->m_nTicks++);
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static CTickScript* s_pThis;
    std::function<void(int)> m_fn;
    HHOOK m_hHook = nullptr;
    int m_nTicks = 0;
};
CTickScript* CTickScript::s_pThis = nullptr;

class ExtBarSliderButtonTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One frame serves every test, so each test must leave the sliders as CreatePeriphery set
        // them.
        s_pFrame = new CPeripheryFrame;
        ASSERT_TRUE(s_pFrame->CreatePeriphery());
    }
    static void TearDownTestSuite()
    {
        s_pFrame->DestroyWindow();
        delete s_pFrame;
        s_pFrame = nullptr;
        g_CmdManager->ResetProfile(kProfile);
        // The test themes installed by the gallery are removed so later suites paint with the
        // default manager.
        g_PaintManager.InstallPaintManager(nullptr);
        kxgui::PumpUntilIdle();
    }
    void SetUp() override
    {
        ASSERT_NE(s_pFrame, nullptr);
        // The frame is activated before each test; a WM_ACTIVATEAPP while inactive would end
        // tracking at once.
        kxgui::Activate(s_pFrame->m_hWnd);
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The cursor is parked far off the frame so no hover carries into the next test.
        kxgui::MoveMouseTo(CPoint(1200, 1000));
        kxgui::PumpUntilIdle();
    }
    CExtToolControlBar& Bar() { return s_pFrame->m_toolBar; }
    CExtBarSliderButton& Slider() { return *s_pFrame->m_pSlider; }
    CExtBarSliderButton& Scroll() { return *s_pFrame->m_pScroll; }
    // A part's rectangle relative to the button's.
    static CRect Relative(const CExtBarSliderButton& button, int nPart)
    {
        CRect rc = button.GetPartRect(nPart);
        rc.OffsetRect(-button.GetRect().TopLeft());
        return rc;
    }
    static CPoint Centre(const CExtBarSliderButton& button, int nPart)
    {
        // In the bar's client coordinates, which is what InputScript's MoveTo takes together with
        // the bar window.
        return button.GetPartRect(nPart).CenterPoint();
    }
    void Relayout()
    {
        s_pFrame->RecalcLayout();
        // Rearranging the buttons reruns SetRect, and with it each slider's layout, after a state
        // change.
        Bar().ArrangeButtons();
        kxgui::PumpUntilIdle();
    }

    static CPeripheryFrame* s_pFrame;
};
CPeripheryFrame* ExtBarSliderButtonTest::s_pFrame = nullptr;

TEST_F(ExtBarSliderButtonTest, MeasuresAndLaysOutItsParts)
{
    // The slider's 72 pixels are its 22-pixel label plus its 50-pixel extent.
    EXPECT_EQ(Slider().GetSize(), CSize(72, 22)) << "16 x 16 icon, no text";
    EXPECT_EQ(Scroll().GetSize(), CSize(50, 19)) << "neither icon nor text";
    EXPECT_EQ(Slider().GetRect().Width(), 72);

    // slider mode: total 11, no page, a 50-pixel track
    EXPECT_EQ(Relative(Slider(), SliderPartTrack), CRect(22, 0, 72, Slider().GetRect().Height()));
    // Position 5 of 11 over 44 free pixels: MulDiv (44, 5, 11) = 20.
    EXPECT_EQ(Relative(Slider(), SliderPartThumb).left - 22, 20);
    EXPECT_EQ(Slider().GetPartRect(SliderPartThumb).Width(), 6);
    EXPECT_EQ(Slider().GetScrollableRange(), 11u);

    // scroll-bar mode: total 100, page 10, 12-pixel arrows
    EXPECT_EQ(Scroll().GetPartRect(SliderPartTrack).Width(), 26);
    EXPECT_EQ(Scroll().GetPartRect(SliderPartThumb).Width(), 4);
    EXPECT_EQ(Scroll().GetPartRect(SliderPartArrowBackward).Width(), 12);
    EXPECT_EQ(Scroll().GetScrollableRange(), 90u);
    // Without icon or text the label is empty, so the slider part covers the whole button.
    EXPECT_EQ(Scroll().GetPartRect(SliderPartSlider), Scroll().GetRect());

    // lowering the total lowers the position first
    CExtBarSliderButton loose;
    loose.SetScrollTotalRange(11);
    loose.SetScrollPos(9);
    EXPECT_EQ(loose.SetScrollTotalRange(5), 11u);
    EXPECT_EQ(loose.GetScrollPos(), 5u);
    EXPECT_EQ(loose.GetPartRect(SliderPartCount), CRect(0, 0, 0, 0));
}

TEST_F(ExtBarSliderButtonTest, ASeparatorSliderKeepsTheSizeItIsOffered)
{
    CExtBarSliderButton inBar(&Bar(), 0);
    // The slider is also made through its runtime class, to show a dynamically created one
    // measures the same way.
    std::unique_ptr<CObject> pMade(RUNTIME_CLASS(CExtBarSliderButton)->CreateObject());
    auto* pDynamic = dynamic_cast<CExtBarSliderButton*>(pMade.get());
    ASSERT_NE(pDynamic, nullptr);
    CClientDC dc(&Bar());
    // Command 0 marks a separator, which is offered 23 x 22 and answers exactly that.
    EXPECT_EQ(inBar.MeasureButton(&dc, CSize(23, 22), true), CSize(23, 22));
    EXPECT_EQ(pDynamic->MeasureButton(&dc, CSize(23, 22), true), CSize(23, 22));
}

class CInnerFrame : public CFrameWnd
{
protected:
    // Does nothing, so the stage's member frame is not deleted when its window goes.
    void PostNcDestroy() override {}
};

// A frame inside the periphery frame with docking of its own, and in it a
// capture-counting tool bar with a scroll-bar slider at 30 of 100.
struct CInnerSliderStage
{
    CInnerFrame inner;
    CCapturingToolBar bar;
    CExtBarSliderButton* pScroll = nullptr;

    bool Create(CFrameWnd* pOuter)
    {
        if (!inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(10, 120, 560, 300), pOuter) ||
            !CExtControlBar::EnableFrameDocking(&inner) ||
            !bar.Create("Inner sliders", &inner, kIdToolBar + 10,
                        WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC) ||
            !bar.LoadToolBarResource(128) || !bar.SetButtons(nullptr, 0))
            return false;
        bar.SetOwner(pOuter);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        pScroll = new CExtBarSliderButton(&bar, kNoFace);
        if (!bar.InsertSpecButton(-1, pScroll, false))
            return false;
        pScroll->SetScrollButtonExtentHorz(12);
        pScroll->SetScrollTotalRange(100);
        pScroll->SetScrollPageSize(10);
        pScroll->SetScrollPos(30);
        inner.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
        inner.RecalcLayout();
        bar.ArrangeButtons();
        kxgui::PumpUntilIdle();
        // Succeeds only if the bar ended up docked in the inner frame, which the help-mode test
        // depends on.
        return CExtDockBar::GetBarDockingFrame(&bar) == &inner;
    }
    ~CInnerSliderStage()
    {
        // The bar is destroyed before the frame it is docked in.
        bar.DestroyWindow();
        inner.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // Holds the left button on the forward arrow and lets it go at the
    // third tick of the repeat timer, or the first one after 400; what
    // onTick records at each tick.
    void HoldForwardArrow(const std::function<void(int nTick)>& onTick)
    {
        const HWND hWndBar = bar.m_hWnd;
        bool bReleased = false;
        CTickScript script(
            [&](int nTick)
            {
                onTick(nTick);
                // Tick 400 only matters if a callback keeps tick 2 from releasing; the flag keeps
                // the release from being sent twice.
                if (!bReleased && (nTick == 2 || nTick == 400))
                {
                    kxgui::InputScript().ButtonUp().Send();
                    bReleased = true;
                }
            });
        ASSERT_TRUE(script.IsHooked());
        kxgui::InputScript()
            .MoveTo(hWndBar, pScroll->GetPartRect(SliderPartArrowForward).CenterPoint())
            .ButtonDown()
            .Send();
        kxgui::PumpUntilIdle();
        // If no tick ever arrived, the press never tracked, and the button is released here so it
        // does not stay down.
        if (!bReleased)
        {
            kxgui::InputScript().ButtonUp().Send();
            kxgui::PumpUntilIdle();
        }
    }
};

TEST_F(ExtBarSliderButtonTest, OnlyTheBarsOwnFrameInHelpModeStopsAPress)
{
    CInnerSliderStage stage;
    ASSERT_TRUE(stage.Create(s_pFrame));
    // Help mode on the outer frame, which is not the bar's docking frame, does not stop the press.
    s_pFrame->m_bHelpMode = TRUE;
    stage.HoldForwardArrow([](int) {});
    s_pFrame->m_bHelpMode = FALSE;
    EXPECT_GT(stage.pScroll->GetScrollPos(), 30u) << "a frame around the bar's own in help mode";

    stage.pScroll->SetScrollPos(30);
    stage.inner.m_bHelpMode = TRUE;
    // With help mode on the bar's own frame, OnMouseClick returns before any press part is set.
    stage.pScroll->OnMouseClick(stage.pScroll->GetPartRect(SliderPartArrowForward).CenterPoint(), true);
    stage.inner.m_bHelpMode = FALSE;
    EXPECT_EQ(stage.pScroll->GetScrollPos(), 30u);
    EXPECT_EQ(stage.pScroll->GetPressedPart(), -1);
}

TEST_F(ExtBarSliderButtonTest, APressCapturesTheMouseThroughTheBarsOwnCapture)
{
    CInnerSliderStage stage;
    ASSERT_TRUE(stage.Create(s_pFrame));
    const CPoint ptArrow = stage.pScroll->GetPartRect(SliderPartArrowForward).CenterPoint();
    kxgui::InputScript().MoveTo(stage.bar.m_hWnd, ptArrow).Send();
    kxgui::PumpUntilIdle();
    // Captures already counted before the press, so the press is seen to add exactly one.
    const int nAtRest = stage.bar.m_nCaptures;
    int nAtFirstTick = -1;
    HWND hCaptureAtFirstTick = nullptr;
    stage.HoldForwardArrow(
        [&](int nTick)
        {
            if (nTick != 0)
                return;
            nAtFirstTick = stage.bar.m_nCaptures;
            hCaptureAtFirstTick = ::GetCapture();
        });
    // The loop captured through the bar once, and the system capture is on the bar while it runs.
    EXPECT_EQ(nAtFirstTick, nAtRest + 1);
    EXPECT_EQ(hCaptureAtFirstTick, stage.bar.m_hWnd);
}

// A subclass that answers its own extents and range through the getters.
class COwnExtentsSlider : public CExtBarSliderButton
{
public:
    // Only the getters are overridden; the setters still fill m_state, which the layout then
    // ignores.
    int GetExtentHorz() const override { return 30; }
    int GetScrollButtonExtentHorz() const override { return 5; }
    UINT GetScrollTotalRange() const override { return 100; }
    UINT GetScrollPageSize() const override { return 10; }
};

TEST_F(ExtBarSliderButtonTest, LayoutAsksTheGettersOfASubclass)
{
    COwnExtentsSlider own;
    own.SetRect(CRect(0, 0, 100, 20));
    // The slider part is the last 30 pixels of the 100-pixel rectangle.
    EXPECT_EQ(own.GetPartRect(SliderPartSlider), CRect(70, 0, 100, 20)) << "the overridden 30-pixel extent";
    // Five pixels come off each end of the 30-pixel slider part for the arrows.
    EXPECT_EQ(own.GetPartRect(SliderPartTrack), CRect(75, 0, 95, 20)) << "5-pixel arrows";
    EXPECT_EQ(own.GetScrollableRange(), 90u) << "scroll-bar mode: total less a page";
    // MulDiv (20, 10, 100) = 2, raised to 4
    EXPECT_EQ(own.GetPartRect(SliderPartThumb).Width(), 4);
}

// A button laid out horizontally in a vertical bar takes its parts from the
// horizontal extents but its range from the vertical scroll-button extent.
TEST_F(ExtBarSliderButtonTest, RangeFollowsTheBarsDockingNotTheForcedLayout)
{
    struct Case
    {
        const char* pszName;
        DWORD dwAlign;
        int nArrowsHorz, nArrowsVert;
        UINT nRange;
        int nThumbOffset; // from the track start, at position 50
    };
    // total 100, page 10, a 50-pixel slider part
    const Case cases[] = {
        // scroll-bar parts (12-pixel arrows, a 26-pixel track, a 4-pixel
        // thumb) over the vertical bar's slider range
        {"vertical bar, arrows only across", CBRS_ALIGN_LEFT, 12, 0, 100u, 11}, // MulDiv (22, 50, 100)
        // no arrows (a 50-pixel track, a 5-pixel thumb) over the vertical
        // bar's scroll-bar range
        {"vertical bar, arrows only along", CBRS_ALIGN_LEFT, 0, 12, 90u, 25}, // MulDiv (45, 50, 90)
        {"horizontal bar", CBRS_ALIGN_TOP, 12, 0, 90u, 12},                   // MulDiv (22, 50, 90)
    };
    for (const Case& c : cases)
    {
        // The bar has no window; only its alignment style decides whether it counts as docked
        // vertically.
        CExtToolControlBar bar; // placed by its alignment alone
        bar.SetBarStyle(c.dwAlign);
        CExtBarSliderButton slider(&bar, kBold);
        // Forcing a horizontal layout makes the parts use the horizontal extents even in a
        // vertical bar.
        slider.SetForceHorzLayout();
        slider.SetScrollButtonExtentHorz(c.nArrowsHorz);
        slider.SetScrollButtonExtentVert(c.nArrowsVert);
        slider.SetScrollTotalRange(100);
        slider.SetScrollPageSize(10);
        slider.SetScrollPos(50);
        slider.SetRect(CRect(0, 0, 100, 20));
        EXPECT_EQ(slider.GetScrollableRange(), c.nRange) << c.pszName;
        const CRect rcTrack = slider.GetPartRect(SliderPartTrack);
        EXPECT_EQ(rcTrack.Width(), c.nArrowsHorz != 0 ? 26 : 50) << c.pszName;
        EXPECT_EQ(slider.GetPartRect(SliderPartThumb).left - rcTrack.left, c.nThumbOffset) << c.pszName;
    }
}

TEST_F(ExtBarSliderButtonTest, PressesWithoutThumbOrRangeDoNothing)
{
    struct Case
    {
        const char* pszName;
        int nExtent;
        UINT nTotal;
    };
    const Case cases[] = {
        {"a 5-pixel track", 5, 11},
        {"a new slider", 50, 0},
    };
    CExtBarSliderButton& slider = Slider();
    for (const Case& c : cases)
    {
        slider.SetExtentHorz(c.nExtent);
        slider.SetScrollTotalRange(c.nTotal);
        slider.SetScrollPos(0);
        Relayout();
        EXPECT_TRUE(slider.GetPartRect(SliderPartThumb).IsRectEmpty()) << c.pszName;
        // held down: the press returns at once, without a pressed part
        kxgui::InputScript().MoveTo(Bar().m_hWnd, Centre(slider, SliderPartSlider)).ButtonDown().Send();
        kxgui::PumpUntilIdle();
        EXPECT_EQ(slider.GetPressedPart(), -1) << c.pszName;
        kxgui::InputScript().ButtonUp().Send();
        kxgui::PumpUntilIdle();
        EXPECT_EQ(slider.GetScrollPos(), 0u) << c.pszName;
    }
    // The shared slider is put back to its 50-pixel extent, total 11 and position 5.
    slider.SetExtentHorz(50);
    slider.SetScrollTotalRange(11);
    slider.SetScrollPos(5);
    Relayout();
}

TEST_F(ExtBarSliderButtonTest, HeldForwardArrowStepsPausesOutsideAndStopsAtTheEnd)
{
    CExtBarSliderButton& scroll = Scroll();
    scroll.SetScrollTotalRange(15);
    scroll.SetScrollPos(0);
    Relayout();
    // Total 15 less page 10 leaves a scrollable range of 5, so the end comes within a few steps.
    ASSERT_EQ(scroll.GetScrollableRange(), 5u);
    const CPoint ptArrow = Centre(scroll, SliderPartArrowForward);
    // A point on the label at the arrow's height lies outside the pressed part.
    const CPoint ptLabel(scroll.GetRect().left + 1, ptArrow.y);
    const HWND hWndBar = Bar().m_hWnd;
    // out at 2, back after three ticks outside, released two ticks after
    // the end
    int nPhase = 0, nWait = 0;
    UINT nPaused = 0;
    bool bPausedHeld = false;
    CTickScript script(
        [&](int nTick)
        {
            switch (nPhase)
            {
            case 0:
                if (scroll.GetScrollPos() >= 2)
                {
                    kxgui::InputScript().MoveTo(hWndBar, ptLabel).Send();
                    nPhase = 1;
                }
                break;
            case 1:
                // The move outside takes effect once the loop has drawn the arrow released.
                if (scroll.GetTrackedPart() == -1)
                {
                    nPaused = scroll.GetScrollPos();
                    nWait = 0;
                    nPhase = 2;
                }
                break;
            case 2:
                // After three ticks outside, the position must still be where it paused.
                if (++nWait == 3)
                {
                    bPausedHeld = scroll.GetScrollPos() == nPaused;
                    kxgui::InputScript().MoveTo(hWndBar, ptArrow).Send();
                    nPhase = 3;
                }
                break;
            case 3:
                // At the end of the range the button is held for six more ticks to show it stays
                // at 5.
                if (scroll.GetScrollPos() == 5 && ++nWait == 6)
                {
                    kxgui::InputScript().ButtonUp().Send();
                    nPhase = 4;
                }
                break;
            default: break;
            }
            // never hold the test longer than the script needs
            if (nTick == 400 && nPhase < 4)
            {
                kxgui::InputScript().ButtonUp().Send();
                nPhase = 5;
            }
        });
    ASSERT_TRUE(script.IsHooked());
    kxgui::InputScript().MoveTo(hWndBar, ptArrow).ButtonDown().Send();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(nPhase, 4);
    EXPECT_TRUE(bPausedHeld) << "stepped while the mouse was outside the arrow";
    EXPECT_GE(nPaused, 2u);
    EXPECT_EQ(scroll.GetScrollPos(), 5u);
    EXPECT_EQ(scroll.GetPressedPart(), -1);
    EXPECT_EQ(scroll.GetTrackedPart(), -1);
    scroll.SetScrollTotalRange(100);
    scroll.SetScrollPos(30);
}

// After each step the next message goes to the thread's pump, so a held
// arrow steps on about every other tick of its timer.
TEST_F(ExtBarSliderButtonTest, HeldArrowStepsOnEveryOtherTick)
{
    CExtBarSliderButton& scroll = Scroll();
    // A range of 990 keeps the end out of reach during the 20 ticks.
    scroll.SetScrollTotalRange(1000);
    scroll.SetScrollPos(0);
    Relayout();
    const HWND hWndBar = Bar().m_hWnd;
    bool bReleased = false;
    CTickScript script(
        [&](int nTick)
        {
            if (nTick == 20 && !bReleased)
            {
                kxgui::InputScript().ButtonUp().Send();
                bReleased = true;
            }
        });
    ASSERT_TRUE(script.IsHooked());
    kxgui::InputScript().MoveTo(hWndBar, Centre(scroll, SliderPartArrowForward)).ButtonDown().Send();
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(bReleased);
    // Twenty ticks should give about ten steps, with some slack for timing.
    EXPECT_GE(scroll.GetScrollPos(), 9u) << script.Ticks() << " ticks";
    EXPECT_LE(scroll.GetScrollPos(), 12u) << script.Ticks() << " ticks";
    EXPECT_EQ(scroll.GetPressedPart(), -1);
    EXPECT_EQ(Bar().GetPressedButton(), -1);
    scroll.SetScrollTotalRange(100);
    scroll.SetScrollPos(30);
}

TEST_F(ExtBarSliderButtonTest, RightButtonKeyOrApplicationSwitchEndsTracking)
{
    struct Case
    {
        const char* pszName;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"right button", [] { kxgui::InputScript().ButtonDown(true).ButtonUp(true).Send(); }},
        {"key", [] { kxgui::InputScript().Key(VK_SHIFT).Send(); }},
        {"switch", [] { s_pFrame->PostMessage(WM_ACTIVATEAPP, FALSE, 0); }},
    };
    CExtBarSliderButton& scroll = Scroll();
    for (const Case& c : cases)
    {
        scroll.SetScrollPos(0);
        Relayout();
        CTickScript script(
            [&](int nTick)
            {
                if (nTick == 1)
                    c.end();
                // A late release in case the ending input never arrives.
                if (nTick == 200)
                    kxgui::InputScript().ButtonUp().Send();
            });
        kxgui::InputScript().MoveTo(Bar().m_hWnd, Centre(scroll, SliderPartArrowForward)).ButtonDown().Send();
        kxgui::PumpUntilIdle();
        EXPECT_LT(script.Ticks(), 10) << c.pszName << ": " << script.Ticks() << " ticks";
        EXPECT_EQ(scroll.GetPressedPart(), -1) << c.pszName;
        const UINT nPos = scroll.GetScrollPos();
        // At least one step happened before the ending input at tick 1, and it stopped well before
        // the range's end.
        EXPECT_GE(nPos, 1u) << c.pszName;
        EXPECT_LT(nPos, 10u) << c.pszName;
        kxgui::InputScript().ButtonUp().Send();
        kxgui::PumpUntilIdle();
        CloseActivePopupTree(); // the bars menu of the right click
        kxgui::PumpUntilIdle();
        // The left button's release after tracking ended must not step again.
        EXPECT_EQ(scroll.GetScrollPos(), nPos) << c.pszName;
    }
    scroll.SetScrollPos(30);
    Relayout();
}

TEST_F(ExtBarSliderButtonTest, ThumbDraggedFromTheEndStaysThenFollowsBack)
{
    CExtBarSliderButton& slider = Slider();
    slider.SetScrollPos(11);
    Relayout();
    const CRect rcThumb = slider.GetPartRect(SliderPartThumb);
    // At position 11 of 11 the thumb sits against the slider's right edge.
    ASSERT_EQ(rcThumb.right, slider.GetRect().right);
    const CPoint pt = rcThumb.CenterPoint();
    const HWND hWndBar = Bar().m_hWnd;
    kxgui::InputScript()
        .MoveTo(hWndBar, pt)
        .ButtonDown()
        .MoveTo(hWndBar, CPoint(pt.x + 20, pt.y))
        .MoveTo(hWndBar, CPoint(pt.x - 8, pt.y))
        .ButtonUp()
        .Send();
    kxgui::PumpUntilIdle();
    // 8 of the 44 free pixels back: MulDiv (11, 8, 44) = 2
    EXPECT_EQ(slider.GetScrollPos(), 9u);
    EXPECT_EQ(slider.GetPressedPart(), -1);
    slider.SetScrollPos(5);
}

TEST_F(ExtBarSliderButtonTest, GalleryInFourThemes)
{
    // The scroll-bar button is drawn hovered in every theme's picture.
    Bar().UpdateHover(Centre(Scroll(), SliderPartThumb));
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme));
        s_pFrame->RecalcLayout();
        s_pFrame->RedrawWindow(nullptr, nullptr,
                               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer image = kxgui::CaptureScreen(s_pFrame->m_hWnd);
        ASSERT_FALSE(image.IsEmpty());
        // Each theme's picture is saved under its theme's name for inspection.
        EXPECT_FALSE(kxgui::SaveArtifact(image, std::string("periphery-") + ExtTestThemeName(nTheme) + ".png").empty());
    }
    // A point outside every button clears the hover before the relay check.
    Bar().UpdateHover(CPoint(-1, -1));
    // the status bar relays the system's notifications, not the frame
    EXPECT_TRUE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(&s_pFrame->m_status));
    EXPECT_FALSE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(s_pFrame));
}

} // namespace
