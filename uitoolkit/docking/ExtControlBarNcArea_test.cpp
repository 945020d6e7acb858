// A docked pane's own frame: which splitter strips it gets by its place in
// the rows, their hit codes, what the caption asks of the theme, the caption
// buttons' places left to right and right to left, printing, and screenshots
// of panes on every side.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace control_bar_nc_area_test
{

// Panes take consecutive identifiers from kIdPane and tool bars from kIdTool, so bars created in
// one test never share an identifier.
const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 68;
const UINT kIdTool = AFX_IDW_CONTROLBAR_FIRST + 88;

// Remembers what the bars ask of the caption painting.
class CRecordingCaptionTheme : public CExtPaintManagerXP
{
public:
    struct Caption
    {
        CObject* pBar;
        CRect rcCaption;
        CRect rcText;
        bool bActive;
        std::string sText;
        bool bRightToLeft;
    };
    // The request is recorded and then passed to the base theme, so the caption is still drawn and
    // pixel checks still see it.
    void PaintBarCaption(CDC& dc, BarCaptionParams& p) override
    {
        m_captions.push_back({p.Bar, p.CaptionRect, p.TextRect, p.Active, p.Text, p.RightToLeft});
        CExtPaintManagerXP::PaintBarCaption(dc, p);
    }
    std::vector<Caption> m_captions;
};

// Remembers what the bars ask of the client-area painting.
class CRecordingClientTheme : public CExtPaintManagerXP
{
public:
    // The base class is not called. Each test only needs to know which bar finished a session.
    void OnPaintSessionComplete(CObject* pHelperSrc, LPARAM) override { m_sessions.push_back(pHelperSrc); }
    std::vector<CObject*> m_sessions;
};

// A caption button of 14 pixels that lines up from the caption's far end,
// left to right (or down a side caption) whatever the reading order.
class CPlacedButton : public CExtBarNcAreaButton
{
public:
    // bVisible fixes what OnQueryVisibility reports for the button's whole life.
    CPlacedButton(CExtControlBar* pBar, bool bVisible) : CExtBarNcAreaButton(pBar), m_bVisible(bVisible) {}
    // In a caption taller than wide, the buttons stack down from top + 2 as 14-pixel squares with
    // one-pixel gaps. In a top caption they line up leftward from right - 2. With a caption right
    // edge of 300, the first button is 284..298 and the next is 269..283.
    void OnNcAreaReposition(CExtBarNcAreaButton* pPrev) override
    {
        const CRect& rcCaption = m_pBar->m_rectCaption;
        if (rcCaption.Height() > rcCaption.Width())
        {
            const int nTop = pPrev != nullptr ? pPrev->m_rc.bottom + 1 : rcCaption.top + 2;
            m_rc.SetRect(rcCaption.left + 1, nTop, rcCaption.left + 15, nTop + 14);
        }
        else
        {
            const int nRight = pPrev != nullptr ? pPrev->m_rc.left - 1 : rcCaption.right - 2;
            m_rc.SetRect(nRight - 14, rcCaption.top + 1, nRight, rcCaption.top + 15);
        }
    }
    bool OnQueryVisibility() const override { return m_bVisible; }

private:
    bool m_bVisible;
};

// A pane with three caption buttons, the middle one hidden.
class CButtonedPane : public CExtControlBar
{
public:
    void CreateNcButtons() override
    {
        // The hidden button in the middle shows whether it takes a place from the third.
        for (bool bVisible : {true, false, true})
            m_arrNcButtons.Add(new CPlacedButton(this, bVisible));
    }
};

// A pane whose caption holds one button of the given class.
template <class TButton>
class CSingleButtonPane : public CExtControlBar
{
public:
    void CreateNcButtons() override { m_arrNcButtons.Add(new TButton(this)); }
};

class ExtControlBarNcAreaTest : public ::testing::Test
{
protected:
    // Each test starts with an 800 by 600 frame on which the toolkit's docking is enabled.
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 800, 600)));
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
    }
    void TearDown() override
    {
        // The drag state is reset because a test sets it, and it would otherwise make every pane
        // answer HTNOWHERE in later tests.
        CExtControlBar::g_DragStateShown.Reset();
        m_frame.DestroyWindow();
        // The frame is destroyed before InstallPaintManager(nullptr) is called, and the message
        // pump runs until idle.
        g_PaintManager.InstallPaintManager(nullptr);
        kxgui::PumpUntilIdle();
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // This returns the dock bar of the given inner circle on the given side of the frame.
    CExtDockBar* Circle(UINT nCircle, UINT nSide)
    {
        return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide))->GetCircleDockBar(nCircle);
    }
    // nExtent is the length along the row and nThickness the size across it. The horizontal size
    // stores them as (extent, thickness) and the vertical size swaps them.
    CExtControlBar* NewPane(const char* pszText, int nExtent = 200, int nThickness = 100)
    {
        m_panes.push_back(std::make_unique<CExtControlBar>());
        CExtControlBar* pPane = m_panes.back().get();
        const UINT nId = kIdPane + static_cast<UINT>(m_panes.size()) - 1;
        EXPECT_TRUE(pPane->Create(pszText, &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        pPane->EnableDocking(CBRS_ALIGN_ANY);
        pPane->m_sizeDockedH = CSize(nExtent, nThickness);
        pPane->m_sizeDockedV = CSize(nThickness, nExtent);
        return pPane;
    }
    CExtToolControlBar* NewToolBar(int nLength)
    {
        m_tools.push_back(std::make_unique<CExtToolControlBar>());
        CExtToolControlBar* pBar = m_tools.back().get();
        const UINT nId = kIdTool + static_cast<UINT>(m_tools.size()) - 1;
        EXPECT_TRUE(pBar->Create("Tools", &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        pBar->EnableDocking(CBRS_ALIGN_ANY);
        pBar->m_sizeDockedH = CSize(nLength, 26);
        pBar->m_sizeDockedV = CSize(26, nLength);
        return pBar;
    }
    // Docks the bars into the dock bar as its only row, in this order.
    void OneRow(CExtDockBar* pDockBar, std::initializer_list<CControlBar*> bars)
    {
        for (CControlBar* pBar : bars)
        {
            pDockBar->DockControlBar(pBar, nullptr);
            ASSERT_EQ(pBar->m_pDockBar, pDockBar);
        }
        CPtrArray& arr = pDockBar->m_arrBars;
        arr.RemoveAll();
        arr.Add(nullptr);
        for (CControlBar* pBar : bars)
            arr.Add(pBar);
        arr.Add(nullptr);
        Layout();
        // SWP_FRAMECHANGED makes each bar recompute its non-client area, so its strips reflect its
        // final neighbours.
        for (CControlBar* pBar : bars)
            pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // Docks a pane with one caption button alone at the top; its button,
    // null when that failed.
    template <class TButton>
    TButton* DockSingleButtonPane(UINT nId)
    {
        // The fixture owns the pane through m_panes, so it is destroyed with the others.
        auto* pPane = new CSingleButtonPane<TButton>;
        m_panes.emplace_back(pPane);
        if (!pPane->Create("Tips", &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER))
            return nullptr;
        pPane->EnableDocking(CBRS_ALIGN_ANY);
        pPane->m_sizeDockedH = CSize(300, 120);
        Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pPane, nullptr);
        Layout();
        // The button is returned only when the pane made exactly one, which is what
        // CreateNcButtons adds.
        return pPane->m_arrNcButtons.GetSize() == 1 ? static_cast<TButton*>(pPane->m_arrNcButtons[0]) : nullptr;
    }
    // This turns a point in a bar's window coordinates, which is how the strips and caption are
    // stored, into a screen point for WM_NCHITTEST.
    static CPoint ScreenPoint(CWnd* pWnd, CPoint ptWindow)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc.TopLeft() + ptWindow;
    }
    static UINT HitTest(CWnd* pWnd, CPoint ptScreen)
    {
        return static_cast<UINT>(pWnd->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y)));
    }

    CTestDockFrame m_frame;
    std::vector<std::unique_ptr<CExtControlBar>> m_panes;
    std::vector<std::unique_ptr<CExtToolControlBar>> m_tools;
};

// Alone in circle 1 at the top, the pane has no bar before or after it and no row before it, so
// only its bottom strip stays. That strip is frame-height thick and spans the whole window width.
TEST_F(ExtControlBarNcAreaTest, AlonePaneInAnInnerTopRowGetsOnlyTheRowStrip)
{
    CExtControlBar* pPane = NewPane("Alone");
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pPane, nullptr);
    Layout();
    CRect rcWindow;
    pPane->GetWindowRect(&rcWindow);
    const int nFrame = pPane->m_nFrameHeight;
    EXPECT_EQ(pPane->m_rectRowSplitter, CRect(0, rcWindow.Height() - nFrame, rcWindow.Width(), rcWindow.Height()));
    EXPECT_TRUE(pPane->m_rectTrailingSplitter.IsRectEmpty());
    EXPECT_TRUE(pPane->m_rectLeadingSplitter.IsRectEmpty());
    EXPECT_EQ(pPane->m_rectCaption, CRect(0, 0, rcWindow.Width(), pPane->m_nCaptionHeight));
    bool bLeft = false, bTop = false, bRight = false, bBottom = false;
    pPane->GetNcBorderFlags(&bLeft, &bTop, &bRight, &bBottom);
    EXPECT_FALSE(bLeft);
    EXPECT_FALSE(bTop);
    EXPECT_FALSE(bRight);
    EXPECT_TRUE(bBottom);
    // the client area starts below the caption and ends at the row strip
    CRect rcClient;
    pPane->GetClientRect(&rcClient);
    pPane->ClientToScreen(&rcClient);
    rcClient.OffsetRect(-rcWindow.TopLeft());
    // The client area starts one pixel below the caption and ends where the row strip starts.
    EXPECT_EQ(rcClient, CRect(0, pPane->m_nCaptionHeight + 1, rcWindow.Width(), rcWindow.Height() - nFrame));

    const CPoint ptRowStrip = ScreenPoint(pPane, pPane->m_rectRowSplitter.CenterPoint());
    EXPECT_EQ(HitTest(pPane, ptRowStrip), static_cast<UINT>(HTBOTTOM));
    EXPECT_EQ(HitTest(pPane, ScreenPoint(pPane, rcClient.CenterPoint())), static_cast<UINT>(HTCLIENT));
    // while a bar is dragged nothing of a pane answers
    CExtControlBar::g_DragStateShown.m_pBar = pPane;
    CExtControlBar::g_DragStateShown.m_bEmpty = false;
    EXPECT_EQ(HitTest(pPane, ptRowStrip), static_cast<UINT>(HTNOWHERE));
    EXPECT_EQ(HitTest(pPane, ScreenPoint(pPane, rcClient.CenterPoint())), static_cast<UINT>(HTNOWHERE));
}

// In First, Tool, Second, Second follows a tool bar and an earlier pane, so IsSeparatedInRow gives
// it a leading strip tx wide at x 0. Its caption therefore starts at tx.
TEST_F(ExtControlBarNcAreaTest, PaneAfterAToolBarInItsRowGetsALeadingStrip)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pFirst = NewPane("First", 200);
    CExtControlBar* pSecond = NewPane("Second", 200);
    CExtToolControlBar* pTool = NewToolBar(100);
    OneRow(pTop, {pFirst, pTool, pSecond});

    const int nFrameWidth = pSecond->m_nFrameWidth;
    CRect rcSecond;
    pSecond->GetWindowRect(&rcSecond);
    EXPECT_EQ(pSecond->m_rectLeadingSplitter.left, 0);
    EXPECT_EQ(pSecond->m_rectLeadingSplitter.Width(), nFrameWidth);
    EXPECT_EQ(pSecond->m_rectCaption.left, nFrameWidth);
    EXPECT_EQ(pSecond->m_rectCaption.top, 0);
    EXPECT_TRUE(pFirst->m_rectLeadingSplitter.IsRectEmpty());
    EXPECT_EQ(pFirst->m_rectCaption.left, 0);
    // the first pane's trailing strip separates it from the row; the last
    // pane's trailing strip answers nothing
    EXPECT_FALSE(pFirst->m_rectTrailingSplitter.IsRectEmpty());
    EXPECT_TRUE(pSecond->m_rectTrailingSplitter.IsRectEmpty());
    // A leading strip of a pane docked at the top answers HTLEFT.
    EXPECT_EQ(HitTest(pSecond, ScreenPoint(pSecond, pSecond->m_rectLeadingSplitter.CenterPoint())),
              static_cast<UINT>(HTLEFT));
}

TEST_F(ExtControlBarNcAreaTest, CaptionButtonsAreMirroredRightToLeftAndKeptFreeOfTheText)
{
    auto* pTheme = new CRecordingCaptionTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    // The destructor restores the RTL mode when the test leaves, including when an ASSERT ends it
    // early.
    struct RtlModeKept
    {
        int nMode = g_ResourceManager->GetRTLMode();
        ~RtlModeKept() { g_ResourceManager->SetRTLMode(nMode); }
    } const keptMode;
    // only bit 0 of the resource manager's answer says right to left
    struct Case
    {
        const char* pszName;
        int nRtlMode;
        bool bRtl;
        bool bSideCaption;
    } const cases[] = {{"left to right", 0, false, false},
                       {"right to left", 1, true, false},
                       {"mode 2, bit 0 clear", 2, false, false},
                       {"mode 3, bit 0 set", 3, true, false},
                       {"side caption", 0, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        g_ResourceManager->SetRTLMode(c.nRtlMode);
        m_panes.push_back(std::make_unique<CButtonedPane>());
        CExtControlBar& pane = *m_panes.back();
        ASSERT_TRUE(pane.Create("Buttons", &m_frame, kIdPane + 20 + static_cast<UINT>(m_panes.size()),
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        pane.EnableDocking(CBRS_ALIGN_ANY);
        pane.m_sizeDockedH = CSize(300, 120);
        // Docked at the top, a pane without m_bCaptionAlwaysAtTop gets a side caption, because
        // HasGripper puts the caption at the top only for vertically docked bars.
        pane.m_bCaptionAlwaysAtTop = !c.bSideCaption;
        Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(&pane, nullptr);
        Layout();
        pTheme->m_captions.clear();
        pane.SendMessage(WM_NCPAINT);

        ASSERT_EQ(pane.m_arrNcButtons.GetSize(), 3);
        const CRect rcCaption = pane.m_rectCaption;
        const CRect& rcFirst = pane.m_arrNcButtons[0]->m_rc;
        const CRect& rcLast = pane.m_arrNcButtons[2]->m_rc;
        // the hidden button is placed too, after the last visible one, but
        // takes no place from the buttons after it
        const CRect& rcHidden = pane.m_arrNcButtons[1]->m_rc;
        CRect rcTextWanted = rcCaption;
        if (c.bSideCaption)
        {
            ASSERT_GT(rcCaption.Height(), rcCaption.Width());
            // Down a side caption, the first button starts at top + 2 and the third at top + 17.
            // The hidden one shares the third's place because both were placed after the first.
            EXPECT_EQ(rcFirst, CRect(rcCaption.left + 1, rcCaption.top + 2, rcCaption.left + 15, rcCaption.top + 16));
            EXPECT_EQ(rcLast, CRect(rcCaption.left + 1, rcCaption.top + 17, rcCaption.left + 15, rcCaption.top + 31));
            EXPECT_EQ(rcHidden, rcLast);
            // the text runs on below the last button
            rcTextWanted.DeflateRect(0, 2);
            rcTextWanted.OffsetRect(-2, 0);
            rcTextWanted.top = rcLast.bottom + 1;
        }
        else
        {
            const int nRight = rcCaption.right - 2;
            const CRect rcFar(nRight - 14, rcCaption.top + 1, nRight, rcCaption.top + 15);
            const CRect rcNear(nRight - 29, rcCaption.top + 1, nRight - 15, rcCaption.top + 15);
            EXPECT_EQ(rcHidden, rcNear);
            rcTextWanted.DeflateRect(2, 0);
            if (c.bRtl)
            {
                // right to left the row sits at the caption's start, its
                // order reversed, and the text runs on after it
                EXPECT_EQ(rcFirst, CRect(rcCaption.left + 2, rcFar.top, rcCaption.left + 16, rcFar.bottom));
                EXPECT_EQ(rcLast, CRect(rcCaption.left + 17, rcFar.top, rcCaption.left + 31, rcFar.bottom));
                rcTextWanted.left = rcCaption.left + 32;
                EXPECT_LT(rcTextWanted.left, rcTextWanted.right);
            }
            else
            {
                EXPECT_EQ(rcFirst, rcFar);
                EXPECT_EQ(rcLast, rcNear);
                // Left to right, the text ends one pixel before the leftmost visible button.
                rcTextWanted.right = rcLast.left - 1;
            }
        }
        ASSERT_FALSE(pTheme->m_captions.empty());
        EXPECT_EQ(pTheme->m_captions.back().rcText, rcTextWanted);
        EXPECT_EQ(pTheme->m_captions.back().bRightToLeft, c.bRtl);
        // Each case's pane is hidden before the next one docks at the same circle, so every pane
        // is laid out alone in the row.
        m_frame.ShowControlBar(&pane, FALSE, FALSE);
        Layout();
    }
}

TEST_F(ExtControlBarNcAreaTest, HiddenCaptionButtonsArePlacedAfterTheLastVisibleOne)
{
    // Without auto-hide areas the auto-hide button is hidden.
    CExtControlBar* pPane = NewPane("Buttons", 300, 120);
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pPane, nullptr);
    Layout();
    CExtBarNcAreaButton* pClose = nullptr;
    CExtBarNcAreaButton* pAutoHide = nullptr;
    for (INT_PTR i = 0; i < pPane->m_arrNcButtons.GetSize(); ++i)
    {
        CExtBarNcAreaButton* pButton = pPane->m_arrNcButtons[i];
        if (pButton->IsKindOf(RUNTIME_CLASS(CExtBarNcAreaButtonClose)))
            pClose = pButton;
        else if (pButton->IsKindOf(RUNTIME_CLASS(CExtBarNcAreaButtonAutoHide)))
            pAutoHide = pButton;
    }
    ASSERT_NE(pClose, nullptr);
    ASSERT_NE(pAutoHide, nullptr);
    ASSERT_TRUE(pClose->OnQueryVisibility());
    ASSERT_FALSE(pAutoHide->OnQueryVisibility());
    // The hidden auto-hide button still has a place. It is the same size and on the same line as
    // the close button, and it sits just left of it within three pixels.
    EXPECT_FALSE(pAutoHide->m_rc.IsRectEmpty());
    EXPECT_EQ(pAutoHide->m_rc.Size(), pClose->m_rc.Size());
    EXPECT_EQ(pAutoHide->m_rc.top, pClose->m_rc.top);
    EXPECT_LT(pAutoHide->m_rc.right, pClose->m_rc.left) << "the square next to the close button";
    EXPECT_GE(pAutoHide->m_rc.right, pClose->m_rc.left - 3);
}

// A caption button that notes the size of the tool record it is asked with.
class CToolInfoButton : public CPlacedButton
{
public:
    explicit CToolInfoButton(CExtControlBar* pBar) : CPlacedButton(pBar, true) {}
    // cbSize of the record the bar passes is noted. Returning -1 gives no tool id.
    INT_PTR OnToolHitTest(CPoint, TOOLINFO* pTI) override
    {
        m_nAskedSize = pTI != nullptr ? static_cast<int>(pTI->cbSize) : -1;
        return -1;
    }
    int m_nAskedSize = 0;
};

TEST_F(ExtControlBarNcAreaTest, ACaptionButtonsTipIsAskedWithTheRecordWithoutTheReservedPointer)
{
    // The pane is docked alone at the top of circle 1, and only its single button is returned.
    auto* pButton = DockSingleButtonPane<CToolInfoButton>(kIdPane + 30);
    ASSERT_NE(pButton, nullptr);
    CExtControlBar* pPane = pButton->GetBar();
    ASSERT_NE(pPane->GetNcButtonsTipWnd(), nullptr);
    pPane->ShowNcButtonTipAt(ScreenPoint(pPane, pButton->m_rc.CenterPoint()));
    // The bar must fill cbSize with TTTOOLINFOA_V2_SIZE before asking the button.
    EXPECT_EQ(pButton->m_nAskedSize, static_cast<int>(TTTOOLINFOA_V2_SIZE));
}

// A close-box-like caption button that answers no tool id but hands back a
// tip text of its own allocation.
class CAllocatedTipButton : public CPlacedButton
{
public:
    explicit CAllocatedTipButton(CExtControlBar* pBar) : CPlacedButton(pBar, true) {}
    // The button answers HTCLOSE while the mouse hovers over it, so the bar treats it as a button
    // hit.
    UINT UpdateHoverState(CPoint ptWindow) override { return TrackHover(ptWindow) ? HTCLOSE : HTCLIENT; }
    INT_PTR OnToolHitTest(CPoint, TOOLINFO* pTI) override
    {
        // The tip text is a fresh _strdup copy. The test never frees it.
        if (pTI != nullptr)
            pTI->lpszText = _strdup("Tip");
        return -1;
    }
};

TEST_F(ExtControlBarNcAreaTest, ACaptionButtonsTipShowsWhateverToolIdTheButtonAnswers)
{
    // The frame is activated first so that mouse moves over the caption reach the pane.
    kxgui::Activate(m_frame.m_hWnd);
    auto* pButton = DockSingleButtonPane<CAllocatedTipButton>(kIdPane + 31);
    ASSERT_NE(pButton, nullptr);
    CExtControlBar* pPane = pButton->GetBar();
    CExtPopupMenuTipWnd* pTip = pPane->GetNcButtonsTipWnd();
    ASSERT_NE(pTip, nullptr);
    // The tip text is cleared first, so "Tip" can only come from the button's OnToolHitTest.
    pTip->m_sText.Empty();
    kxgui::MoveMouseTo(ScreenPoint(pPane, pButton->m_rc.CenterPoint()));
    // The test waits for the tip window to exist and be visible before reading its text.
    EXPECT_TRUE(kxgui::PumpUntil([pTip]() { return pTip->GetSafeHwnd() != nullptr && pTip->IsWindowVisible(); }))
        << "the caption button's tip to show";
    EXPECT_EQ(pTip->m_sText, CString("Tip"));
    pTip->Hide();
}

TEST_F(ExtControlBarNcAreaTest, AToolBarGripperStartsAtTheWindowOriginWhateverTheThemesMargins)
{
    // The same layout is checked under three themes, each with its own AdjustBarClientRect
    // margins.
    for (int nTheme : {0, 1, 2})
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        m_tools.push_back(std::make_unique<CExtToolControlBar>());
        CExtToolControlBar* pTool = m_tools.back().get();
        ASSERT_TRUE(pTool->Create("Tools", &m_frame, kIdTool + static_cast<UINT>(m_tools.size()),
                                  WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        pTool->EnableDocking(CBRS_ALIGN_ANY);
        m_frame.DockControlBar(pTool, AFX_IDW_DOCKBAR_TOP);
        Layout();
        // SWP_FRAMECHANGED forces a fresh OnNcCalcSize after docking.
        pTool->SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        CRect rcWindow, rcClient;
        pTool->GetWindowRect(&rcWindow);
        pTool->GetClientRect(&rcClient);
        pTool->ClientToScreen(&rcClient);
        rcClient.OffsetRect(-rcWindow.TopLeft());
        // where the theme puts the client area, less the caption
        CRect rcAdjusted(0, 0, rcWindow.Width(), rcWindow.Height());
        g_PaintManager->AdjustBarClientRect(pTool, &rcAdjusted);
        const int nCaption = pTool->m_nCaptionHeight;
        // the gripper runs down the left side, one pixel off both ends and
        // one more off the top edge the bar is docked at
        EXPECT_EQ(pTool->m_rectCaption, CRect(0, 2, nCaption, rcAdjusted.Height() - 1));
        // The client area starts at the theme's left margin plus the caption width and a one-pixel
        // gap.
        EXPECT_EQ(rcClient.left, rcAdjusted.left + pTool->m_nCaptionWidth + 1);
        EXPECT_EQ(rcClient.top, rcAdjusted.top);
        // For theme 0 the values are pinned exactly: the gripper is 10 pixels wide and ends three
        // pixels above the window's bottom.
        if (nTheme == 0)
        {
            EXPECT_EQ(pTool->m_rectCaption, CRect(0, 2, 10, rcWindow.Height() - 3));
        }
        const kxgui::PixelBuffer shot = kxgui::CaptureWindow(pTool->m_hWnd, false);
        ASSERT_FALSE(shot.IsEmpty());
        kxgui::SaveArtifact(shot, std::string("docking-toolbar-gripper-") + ExtTestThemeName(nTheme) + ".png");
        // Each tool bar is destroyed before the next theme, so each docks alone at the top.
        pTool->DestroyWindow();
    }
}

TEST_F(ExtControlBarNcAreaTest, TooLittleRoomGivesAnEmptyClientAreaNeverASwappedOne)
{
    // the first of two panes in a left row, at its least length
    CExtControlBar* pPane = NewPane("Minimal");
    CExtControlBar* pOther = NewPane("Other");
    OneRow(Circle(1, AFX_IDW_DOCKBAR_LEFT), {pPane, pOther});
    // At its least length the first pane's client area is squeezed to nothing, and OnNcCalcSize
    // clamps it to empty height rather than a negative one.
    pPane->m_sizeDockedV.cy = pPane->GetMinimalHeight();
    Layout();
    ASSERT_TRUE(pPane->IsMinimizedInRow());
    CRect rcClient;
    pPane->GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.Height(), 0);

    // a hosted bar with a caption asked for a rectangle lower than it
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 240), nullptr, 0));
    CExtControlBar hosted;
    ASSERT_TRUE(hosted.Create("hosted", &host, kIdPane + 31, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    ASSERT_TRUE(hosted.IsDialogHosted());
    // The rectangle is 4 pixels high, less than the caption. The top moves past the caption and
    // the bottom is raised to meet it, leaving an empty rectangle at y 14 or below.
    RECT rc = {10, 10, 110, 14};
    hosted.SendMessage(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    EXPECT_LE(rc.top, rc.bottom);
    EXPECT_LE(rc.left, rc.right);
    EXPECT_TRUE(::IsRectEmpty(&rc));
    EXPECT_GE(rc.top, 14) << "the top stays below the caption";
    hosted.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(ExtControlBarNcAreaTest, TheStripsOfADockedPaneShowTheFramesGradientWhereTheThemeInheritsIt)
{
    CExtControlBar* pUpper = NewPane("Upper", 300, 120);
    CExtControlBar* pLower = NewPane("Lower", 300, 120);
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    // Two panes docked to the same circle one after the other give Upper a row strip toward Lower.
    pTop->DockControlBar(pUpper, nullptr);
    pTop->DockControlBar(pLower, nullptr);
    Layout();
    ASSERT_FALSE(pUpper->m_rectRowSplitter.IsRectEmpty());
    CRect rcWindow;
    pUpper->GetWindowRect(&rcWindow);
    const CPoint ptStrip = pUpper->m_rectRowSplitter.CenterPoint();
    for (int nTheme : {0, 2})
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        kxgui::DibCanvas printed(rcWindow.Width(), rcWindow.Height(), RGB(1, 2, 3));
        // PRF_NONCLIENT makes OnPrintBar run DoPaintNC with the client area excluded, so the
        // strip's pixel shows the frame's background.
        pUpper->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(printed.Dc()), PRF_NONCLIENT);
        const COLORREF clrStrip = printed.Pixels().At(ptStrip.x, ptStrip.y);
        const COLORREF clrFace = g_PaintManager->GetColor(1000, pUpper, 0);
        // Theme 0 does not inherit the background, so the strip shows the flat fill colour.
        if (nTheme == 0)
        {
            EXPECT_EQ(clrStrip, clrFace);
            continue;
        }
        ASSERT_TRUE(g_PaintManager->IsBackgroundInherited(pUpper, 0)) << "a screen of more than 8 bits";
        kxgui::DibCanvas inherited(rcWindow.Width(), rcWindow.Height(), RGB(1, 2, 3));
        // The inherited background is painted on its own canvas so the strip pixel can be compared
        // at the same point.
        ASSERT_TRUE(g_PaintManager->PaintInheritedBackground(false, *CDC::FromHandle(inherited.Dc()), pUpper, 0));
        EXPECT_EQ(clrStrip, inherited.Pixels().At(ptStrip.x, ptStrip.y));
        EXPECT_NE(clrStrip, clrFace) << "the gradient, not the flat face colour";
    }
}

TEST_F(ExtControlBarNcAreaTest, TrailingStripOfTheLastPaneOfItsRowAnswersNothing)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pPanes[] = {NewPane("Left"), NewPane("Right")};
    OneRow(pTop, {pPanes[0], pPanes[1]});
    ASSERT_FALSE(pPanes[0]->m_rectTrailingSplitter.IsRectEmpty());
    // The first of two panes has a trailing strip toward the second, and it answers HTRIGHT.
    EXPECT_EQ(HitTest(pPanes[0], ScreenPoint(pPanes[0], pPanes[0]->m_rectTrailingSplitter.CenterPoint())),
              static_cast<UINT>(HTRIGHT));
    // inside the frame's circles the last pane has no trailing strip; where
    // it keeps one (against the frame's edge) nothing follows to resize
    EXPECT_TRUE(pPanes[1]->m_rectTrailingSplitter.IsRectEmpty());
    CRect rcWindow;
    pPanes[1]->GetWindowRect(&rcWindow);
    const int nFrame = pPanes[1]->m_nFrameWidth;
    // A trailing strip is set by hand on the last pane to check the hit test's own rule. It lasts
    // only until the next OnNcCalcSize clears it.
    pPanes[1]->m_rectTrailingSplitter.SetRect(rcWindow.Width() - nFrame, 0, rcWindow.Width(), rcWindow.Height() / 2);
    EXPECT_EQ(HitTest(pPanes[1], ScreenPoint(pPanes[1], pPanes[1]->m_rectTrailingSplitter.CenterPoint())),
              static_cast<UINT>(HTNOWHERE));
}

TEST_F(ExtControlBarNcAreaTest, CaptionIsAskedInTheActiveLookWhileTheFocusIsInside)
{
    auto* pTheme = new CRecordingCaptionTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    CExtControlBar* pPane = NewPane("Recorded");
    Circle(1, AFX_IDW_DOCKBAR_LEFT)->DockControlBar(pPane, nullptr);
    Layout();
    for (bool bFocus : {false, true})
    {
        pTheme->m_captions.clear();
        // m_bFocusInside alone selects the active look that DoPaintNC passes to the theme.
        pPane->m_bFocusInside = bFocus;
        pPane->SendMessage(WM_NCPAINT);
        // Exactly one caption is painted per WM_NCPAINT, because the pane's frame is painted once.
        ASSERT_EQ(pTheme->m_captions.size(), 1u);
        EXPECT_EQ(pTheme->m_captions[0].pBar, pPane);
        EXPECT_EQ(pTheme->m_captions[0].bActive, bFocus);
        EXPECT_EQ(pTheme->m_captions[0].sText, "Recorded");
        EXPECT_EQ(pTheme->m_captions[0].rcCaption, pPane->m_rectCaption);
    }
}

TEST_F(ExtControlBarNcAreaTest, PrintingOnlyTheChildrenPaintsNothingOfTheBar)
{
    CExtControlBar* pPane = NewPane("Printed");
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pPane, nullptr);
    Layout();
    CRect rcWindow;
    pPane->GetWindowRect(&rcWindow);
    const COLORREF crBack = RGB(1, 2, 3);
    // OnPrintBar paints the frame only for PRF_NONCLIENT. With PRF_CHILDREN alone, the caption
    // pixel keeps the canvas colour.
    for (UINT nFlags : {static_cast<UINT>(PRF_CHILDREN), static_cast<UINT>(PRF_NONCLIENT)})
    {
        kxgui::DibCanvas canvas(rcWindow.Width(), rcWindow.Height(), crBack);
        // WM_PRINT returns 1 whichever flags are passed.
        EXPECT_EQ(pPane->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(canvas.Dc()), nFlags), 1);
        const CPoint ptCaption = pPane->m_rectCaption.CenterPoint();
        if (nFlags == PRF_CHILDREN)
            EXPECT_EQ(canvas.Pixels().At(ptCaption.x, ptCaption.y), crBack);
        else
            EXPECT_NE(canvas.Pixels().At(ptCaption.x, ptCaption.y), crBack);
    }
}

TEST_F(ExtControlBarNcAreaTest, PanesInAContainerGetStripsOnlyTowardsEachOther)
{
    // Beside at the top the panes stack in two rows; at the left they share one.
    struct Case
    {
        UINT nSide;
        bool bFirst[4]; // left, top, right, bottom of the pane put beside
        bool bSecond[4];
    };
    const Case cases[] = {
        {AFX_IDW_DOCKBAR_TOP, {false, false, false, true}, {false, true, false, false}},
        {AFX_IDW_DOCKBAR_LEFT, {false, false, true, false}, {true, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nSide);
        CExtControlBar* pTarget = NewPane("Target", 400, 300);
        CExtControlBar* pBeside = NewPane("Beside", 400, 300);
        Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pTarget, nullptr);
        Layout();
        // DockBeside moves both panes into a container, whose dock bar is a CExtDockDynBar. That
        // makes GetNcBorderFlags take its container branch.
        ASSERT_TRUE(pBeside->DockBeside(50, pTarget, c.nSide, true));
        Layout();
        ASSERT_TRUE(pBeside->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)));
        CExtControlBar* pInOrder[] = {pBeside, pTarget};
        const bool* pExpected[] = {c.bFirst, c.bSecond};
        for (int i = 0; i < 2; ++i)
        {
            bool b[4] = {};
            pInOrder[i]->GetNcBorderFlags(&b[0], &b[1], &b[2], &b[3]);
            for (int nEdge = 0; nEdge < 4; ++nEdge)
                EXPECT_EQ(b[nEdge], pExpected[i][nEdge]) << "pane " << i << " edge " << nEdge;
        }
        // the strip between them belongs to the first one
        EXPECT_FALSE(pBeside->m_rectRowSplitter.IsRectEmpty() && pBeside->m_rectTrailingSplitter.IsRectEmpty());
        EXPECT_TRUE(pTarget->m_rectRowSplitter.IsRectEmpty());
        EXPECT_TRUE(pTarget->m_rectTrailingSplitter.IsRectEmpty());
        // Both panes are floated away or hidden so the next case starts with an empty top circle.
        pBeside->FloatAt(500, 300, CBRS_ALIGN_TOP);
        m_frame.ShowControlBar(pBeside, FALSE, FALSE);
        m_frame.ShowControlBar(pTarget, FALSE, FALSE);
        Layout();
    }
}

TEST_F(ExtControlBarNcAreaTest, APaneAloneInItsFloatingFrameShowsNoCaption)
{
    CExtControlBar* pFloating = NewPane("Floating", 300, 200);
    CExtControlBar* pBeside = NewPane("Beside", 300, 200);
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pBeside, nullptr);
    Layout();
    ASSERT_TRUE(pFloating->FloatAt(400, 300, CBRS_ALIGN_TOP));
    // Docking beside a floating pane puts both into a container inside the floating frame.
    ASSERT_TRUE(pBeside->DockBeside(50, pFloating, AFX_IDW_DOCKBAR_TOP, true));
    Layout();
    ASSERT_TRUE(pBeside->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)));
    ASSERT_NE(pFloating->GetParentFrame(), &m_frame);
    // With two visible panes in the floating frame, both keep their captions.
    EXPECT_TRUE(pFloating->HasGripper());
    EXPECT_TRUE(pBeside->HasGripper());
    m_frame.ShowControlBar(pBeside, FALSE, FALSE);
    EXPECT_TRUE(pFloating->IsSingleInFloatingFrame());
    // With its neighbour hidden, the pane is alone in the frame, so HasGripper returns false.
    EXPECT_FALSE(pFloating->HasGripper());
    m_frame.ShowControlBar(pBeside, TRUE, FALSE);
    EXPECT_TRUE(pFloating->HasGripper());
}

TEST_F(ExtControlBarNcAreaTest, APaneAloneInAnotherFloatingFrameClassKeepsItsCaption)
{
    CExtControlBar* pAlone = NewPane("Alone", 300, 200);
    CExtControlBar* pBeside = NewPane("Beside", 300, 200);
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pAlone, nullptr);
    Layout();
    ASSERT_TRUE(pBeside->DockBeside(50, pAlone, AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    ASSERT_NE(pAlone->m_pDockBar, nullptr);
    auto* pContainer = static_cast<CControlBar*>(pAlone->m_pDockBar->GetParent());
    ASSERT_TRUE(pContainer != nullptr && pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    // The framework's own floating frame, as a frame that keeps its
    // floating-frame class makes it.
    m_frame.m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    m_frame.FloatControlBar(pContainer, CPoint(400, 300));
    m_frame.ShowControlBar(pBeside, FALSE, FALSE);
    Layout();
    CFrameWnd* pFloatFrame = pAlone->GetParentFrame();
    ASSERT_TRUE(pFloatFrame != nullptr && pFloatFrame != &m_frame);
    ASSERT_FALSE(pFloatFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
    ASSERT_TRUE(pAlone->IsSingleInFloatingFrame());
    bool bAtTop = false, bShown = false;
    // IsSingleInFloatingFrame is true, but HasGripper drops the caption only inside the toolkit's
    // floating frame, so here the caption stays.
    EXPECT_TRUE(pAlone->HasGripper(&bAtTop, &bShown)) << "only the toolkit's floating frame shows it instead";
    EXPECT_TRUE(bShown);
    Layout();
    // The caption rectangle is checked after another layout pass computes it.
    EXPECT_FALSE(pAlone->m_rectCaption.IsRectEmpty());
    pFloatFrame->SetForegroundWindow();
    pFloatFrame->RedrawWindow(nullptr, nullptr,
                              RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pFloatFrame->m_hWnd, false);
    ASSERT_FALSE(shot.IsEmpty());
    kxgui::SaveArtifact(shot, "docking-pane-caption-in-framework-floating-frame.png");
}

TEST_F(ExtControlBarNcAreaTest, TheThemePaintsTheClientAreaUnlessAChildCoversIt)
{
    auto* pTheme = new CRecordingClientTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    CExtControlBar* pPane = NewPane("Client");
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pPane, nullptr);
    Layout();
    CRect rcClient;
    pPane->GetClientRect(&rcClient);
    ASSERT_FALSE(rcClient.IsRectEmpty());
    kxgui::DibCanvas canvas(rcClient.Width(), rcClient.Height(), RGB(1, 2, 3));
    pTheme->m_sessions.clear();
    // With no child over it, DoPaint fills the client area with the face colour and reports one
    // completed session for the pane.
    pPane->DoPaint(CDC::FromHandle(canvas.Dc()));
    EXPECT_EQ(pTheme->m_sessions, std::vector<CObject*>{pPane});
    const CPoint ptCentre(rcClient.Width() / 2, rcClient.Height() / 2);
    EXPECT_EQ(canvas.Pixels().At(ptCentre.x, ptCentre.y), pTheme->GetColor(CExtPaintManager::TC_FACE_NORMAL, pPane, 0));

    // a child over the whole client area paints everything there is
    CWnd child;
    ASSERT_TRUE(
        child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pPane, 1));
    // The 10 by 10 child is stretched over the whole client area. After that DoPaint paints
    // nothing and reports no session.
    pPane->RepositionChild(rcClient.Width(), rcClient.Height(), false);
    pTheme->m_sessions.clear();
    kxgui::DibCanvas untouched(rcClient.Width(), rcClient.Height(), RGB(1, 2, 3));
    pPane->DoPaint(CDC::FromHandle(untouched.Dc()));
    EXPECT_TRUE(pTheme->m_sessions.empty());
    EXPECT_EQ(untouched.Pixels().At(ptCentre.x, ptCentre.y), RGB(1, 2, 3));
    child.DestroyWindow();
}

TEST_F(ExtControlBarNcAreaTest, ScreenshotsOfPanesOnEverySide)
{
    CExtControlBar* pPanes[] = {NewPane("Top"), NewPane("Top right"), NewPane("Bottom"), NewPane("Left"),
                                NewPane("Right")};
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    OneRow(pTop, {pPanes[0], pPanes[1]});
    Circle(1, AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(pPanes[2], nullptr);
    Circle(1, AFX_IDW_DOCKBAR_LEFT)->DockControlBar(pPanes[3], nullptr);
    Circle(1, AFX_IDW_DOCKBAR_RIGHT)->DockControlBar(pPanes[4], nullptr);
    // The top pane is painted with focus inside so that the screenshots show an active caption
    // beside inactive ones.
    pPanes[0]->m_bFocusInside = true;
    Layout();
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        m_frame.SetForegroundWindow();
        m_frame.RedrawWindow(nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_frame.m_hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        kxgui::SaveArtifact(shot, std::string("docking-pane-captions-") + ExtTestThemeName(nTheme) + ".png");
    }
}

// A pane whose edges refuse in-row resizing when told to.
class CEdgeRefusingPane : public CExtControlBar
{
public:
    // Each flag can only take away an edge the base class allows. It never grants one the base
    // refuses.
    bool CanResizeTrailingEdge() const override { return m_bTrailing && CExtControlBar::CanResizeTrailingEdge(); }
    bool CanResizeLeadingEdge() const override { return m_bLeading && CExtControlBar::CanResizeLeadingEdge(); }
    bool m_bTrailing = true, m_bLeading = true;
};

// The cursor the system shows once the mouse comes to the point from
// another.
bool CursorBecomes(CPoint ptFrom, CPoint ptScreen, LPCSTR lpszCursor)
{
    // The expected cursor is one of the system's shared cursors, so comparing handles works.
    const HCURSOR hWanted = ::LoadCursorA(nullptr, lpszCursor);
    // The mouse starts from another point so that moving to the target point is a real move, and
    // the cursor is set again.
    kxgui::MoveMouseTo(ptFrom);
    kxgui::PumpUntilIdle();
    kxgui::MoveMouseTo(ptScreen);
    return kxgui::PumpUntil(
        [&]
        {
            // cbSize must be set before GetCursorInfo is called.
            CURSORINFO ci = {sizeof(ci), 0, nullptr, {}};
            return ::GetCursorInfo(&ci) && ci.hCursor == hWanted;
        },
        3000);
}

TEST_F(ExtControlBarNcAreaTest, StripsOfEdgesThatCannotResizeAnswerNothingAndShowNoSizingCursor)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    auto* pRefusing = new CEdgeRefusingPane;
    m_panes.emplace_back(pRefusing);
    ASSERT_TRUE(pRefusing->Create("Refusing", &m_frame, kIdPane + 20, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    pRefusing->EnableDocking(CBRS_ALIGN_ANY);
    pRefusing->m_sizeDockedH = CSize(200, 100);
    CExtControlBar* pFirst = NewPane("First", 200);
    CExtControlBar* pLast = NewPane("Last", 200);
    CExtToolControlBar* pTool = NewToolBar(100);
    // the refusing pane has a trailing strip (a pane follows) and a leading
    // one (a tool bar precedes it after a pane)
    OneRow(pTop, {pFirst, pTool, pRefusing, pLast});
    ASSERT_FALSE(pRefusing->m_rectTrailingSplitter.IsRectEmpty());
    ASSERT_FALSE(pRefusing->m_rectLeadingSplitter.IsRectEmpty());
    const CPoint ptTrailing = ScreenPoint(pRefusing, pRefusing->m_rectTrailingSplitter.CenterPoint());
    const CPoint ptLeading = ScreenPoint(pRefusing, pRefusing->m_rectLeadingSplitter.CenterPoint());
    EXPECT_EQ(HitTest(pRefusing, ptTrailing), static_cast<UINT>(HTRIGHT));
    EXPECT_EQ(HitTest(pRefusing, ptLeading), static_cast<UINT>(HTLEFT));
    const CPoint ptCaption = ScreenPoint(pRefusing, pRefusing->m_rectCaption.CenterPoint());
    kxgui::Activate(m_frame.m_hWnd);
    // Over a trailing strip of a top pane the sizing cursor is the west-east one, which matches
    // HTRIGHT.
    EXPECT_TRUE(CursorBecomes(ptCaption, ptTrailing, IDC_SIZEWE)) << "the sizing cursor over a trailing strip";

    // The hit test asks the overrides each time, so turning the flags off needs no new layout.
    pRefusing->m_bTrailing = false;
    pRefusing->m_bLeading = false;
    EXPECT_EQ(HitTest(pRefusing, ptTrailing), static_cast<UINT>(HTNOWHERE));
    EXPECT_EQ(HitTest(pRefusing, ptLeading), static_cast<UINT>(HTNOWHERE));
    EXPECT_TRUE(CursorBecomes(ptCaption, ptTrailing, IDC_ARROW)) << "the arrow over a strip that cannot resize";
    EXPECT_TRUE(CursorBecomes(ptCaption, ptLeading, IDC_ARROW)) << "the arrow over a strip that cannot resize";
}

// With a frame width and height apart, every strip and the caption sit in
// the window's own coordinates, the caption over the client area it heads:
// a pane at the bottom or right edge after a tool bar has its row strip and
// its leading strip, and each answers all along its length.
TEST_F(ExtControlBarNcAreaTest, StripsAndCaptionOfBottomAndRightPanesSitInWindowCoordinates)
{
    // The frame width and height differ, so each expected rectangle shows which of the two sets
    // it.
    const int nTx = 6, nTy = 3;
    for (UINT nSide : {static_cast<UINT>(AFX_IDW_DOCKBAR_BOTTOM), static_cast<UINT>(AFX_IDW_DOCKBAR_RIGHT)})
    {
        const bool bBottom = nSide == AFX_IDW_DOCKBAR_BOTTOM;
        SCOPED_TRACE(bBottom ? "bottom" : "right");
        CExtControlBar* pFirst = NewPane("First", 200);
        CExtControlBar* pSecond = NewPane("Second", 200);
        pSecond->SetFrameWidth(nTx);
        pSecond->SetFrameHeight(nTy);
        CExtToolControlBar* pTool = NewToolBar(100);
        OneRow(Circle(1, nSide), {pFirst, pTool, pSecond});
        CRect rcWindow, rcClient;
        pSecond->GetWindowRect(&rcWindow);
        pSecond->GetClientRect(&rcClient);
        pSecond->ClientToScreen(&rcClient);
        rcClient.OffsetRect(-rcWindow.TopLeft());
        const int nW = rcWindow.Width(), nH = rcWindow.Height();
        const CRect& rcRow = pSecond->m_rectRowSplitter;
        const CRect& rcLeading = pSecond->m_rectLeadingSplitter;
        const CRect& rcCaption = pSecond->m_rectCaption;
        if (bBottom)
        {
            // Docked at the bottom, the row strip is ty high at the top. The leading strip is tx
            // wide below it, so the client area starts at x 6 and the caption one pixel above the
            // client area.
            EXPECT_EQ(rcRow, CRect(0, 0, nW, nTy));
            EXPECT_EQ(rcLeading, CRect(0, nTy, nTx, nH));
            EXPECT_EQ(rcClient.left, nTx);
            EXPECT_EQ(rcClient.top, nTy + pSecond->m_nCaptionHeight + 1);
        }
        else
        {
            EXPECT_EQ(rcRow, CRect(0, 0, nTx, nH));
            // Docked at the right, the row strip is tx wide but the client area gives up only ty.
            // The leading strip starts at x 3 and is tx high, but the client area moves down only
            // by ty.
            EXPECT_EQ(rcLeading, CRect(nTy, 0, nW, nTx));
            EXPECT_EQ(rcClient.left, nTy);
            EXPECT_EQ(rcClient.top, nTy + pSecond->m_nCaptionHeight + 1);
        }
        // the caption heads the client area, clear of the strips at its
        // start, and ends at the window's edge
        const int nCaptionLeft = bBottom ? rcClient.left : nTx;
        EXPECT_EQ(rcCaption, CRect(nCaptionLeft, rcClient.top - pSecond->m_nCaptionHeight - 1, nW, rcClient.top - 1));
        for (INT_PTR i = 0; i < pSecond->m_arrNcButtons.GetSize(); ++i)
        {
            if (pSecond->m_arrNcButtons[i]->OnQueryVisibility())
            {
                EXPECT_LE(pSecond->m_arrNcButtons[i]->m_rc.right, nW) << "a caption button inside the window";
            }
        }
        // the leading strip's far end answers as its near end does
        const UINT nLeadingCode = bBottom ? HTLEFT : HTTOP;
        // (where the two strips overlap, the row strip answers)
        const CPoint ptNear = bBottom ? rcLeading.TopLeft() : CPoint(rcRow.right, rcLeading.top);
        EXPECT_EQ(HitTest(pSecond, ScreenPoint(pSecond, ptNear)), nLeadingCode);
        EXPECT_EQ(HitTest(pSecond, ScreenPoint(pSecond, CPoint(rcLeading.right - 1, rcLeading.bottom - 1))),
                  nLeadingCode);
        EXPECT_EQ(HitTest(pSecond, ScreenPoint(pSecond, rcRow.CenterPoint())),
                  static_cast<UINT>(bBottom ? HTBOTTOM : HTRIGHT));
        // All three bars are hidden so the next side starts with empty rows.
        for (CControlBar* pBar :
             {static_cast<CControlBar*>(pFirst), static_cast<CControlBar*>(pTool), static_cast<CControlBar*>(pSecond)})
            m_frame.ShowControlBar(pBar, FALSE, FALSE);
        Layout();
    }
}

// A pane alone on each side, its frame width and height apart: its caption
// starts past the row strip when the strip is cut before it, by the strip's
// own width even where the client area gives up the frame height instead,
// and runs to the client area's far end.
TEST_F(ExtControlBarNcAreaTest, TheCaptionStartsPastTheRowStripCutBeforeIt)
{
    const int nTx = 3, nTy = 5;
    struct Case
    {
        const char* pszSide;
        UINT nSide;
        CPoint ptCaption;
        CPoint ptClient;
    } const cases[] = {
        {"top", AFX_IDW_DOCKBAR_TOP, CPoint(0, 0), CPoint(0, 0)},
        {"bottom", AFX_IDW_DOCKBAR_BOTTOM, CPoint(0, nTy), CPoint(0, nTy)},
        {"left", AFX_IDW_DOCKBAR_LEFT, CPoint(0, 0), CPoint(0, 0)},
        {"right", AFX_IDW_DOCKBAR_RIGHT, CPoint(nTx, 0), CPoint(nTy, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszSide);
        CExtControlBar* pPane = NewPane(c.pszSide);
        pPane->SetFrameWidth(nTx);
        pPane->SetFrameHeight(nTy);
        OneRow(Circle(1, c.nSide), {pPane});
        CRect rcWindow, rcClient;
        pPane->GetWindowRect(&rcWindow);
        pPane->GetClientRect(&rcClient);
        pPane->ClientToScreen(&rcClient);
        rcClient.OffsetRect(-rcWindow.TopLeft());
        const int nCaption = pPane->m_nCaptionHeight;
        EXPECT_EQ(pPane->m_rectCaption, CRect(c.ptCaption.x, c.ptCaption.y, rcClient.right, c.ptCaption.y + nCaption));
        // The client area starts one pixel below the caption.
        EXPECT_EQ(rcClient.TopLeft(), c.ptClient + CSize(0, nCaption + 1));
        m_frame.ShowControlBar(pPane, FALSE, FALSE);
        Layout();
    }
}

// A window that answers the custom non-client query: counts the size and
// paint queries and, when told to, paints the bar's non-client area itself.
class CNcQueryHost : public CWnd
{
public:
    int m_nSizeQueries = 0, m_nPaintQueries = 0;
    bool m_bHandlePaint = false;

protected:
    // Any message other than the query goes to the normal window procedure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != CExtControlBar::g_nMsgCustomNcAreaQuery)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* pQuery = reinterpret_cast<CExtControlBar::CUSTOM_NC_AREA_QUERY_DATA*>(wParam);
        // A query without a DC comes from OnNcCalcSize and is only counted. A query with a DC
        // comes from OnNcPaintBar, and setting bit 0 claims the painting.
        if (pQuery->m_pDC == nullptr)
            ++m_nSizeQueries;
        else
        {
            ++m_nPaintQueries;
            if (m_bHandlePaint)
                pQuery->m_nFlags |= 1;
        }
        return 0;
    }
};

class CNcCountingPane : public CExtControlBar
{
public:
    // Own paints are counted before the base paint, so a claimed paint query shows up as no
    // increase.
    void DoPaintNC(CDC* pDC) override
    {
        ++m_nOwnPaints;
        CExtControlBar::DoPaintNC(pDC);
    }
    int m_nOwnPaints = 0;
};

TEST(ExtControlBarCustomNcArea, TheQueryGoesOnlyWhenEnabledToTheOwnerElseTheParentOfAHostedBar)
{
    CNcQueryHost host, owner;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 240), nullptr, 0));
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CNcCountingPane bar;
    ASSERT_TRUE(bar.Create("hosted", &host, kIdPane, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    ASSERT_TRUE(bar.IsDialogHosted());
    // SWP_FRAMECHANGED sends the size query, and redrawing the frame with RDW_UPDATENOW sends the
    // paint query.
    auto refresh = [&]
    {
        bar.SetWindowPos(nullptr, 10, 10, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
    };
    refresh();
    EXPECT_EQ(host.m_nSizeQueries + host.m_nPaintQueries, 0) << "not enabled: nothing is asked";
    EXPECT_GT(bar.m_nOwnPaints, 0);

    // The flag is global, so it is switched off again at the end of the test.
    CExtControlBar::g_bCustomNcAreaEnabled = true;
    refresh();
    EXPECT_GT(host.m_nSizeQueries, 0);
    EXPECT_GT(host.m_nPaintQueries, 0);
    const int nOwnPaints = bar.m_nOwnPaints;
    host.m_bHandlePaint = true;
    refresh();
    // Once the host claims the paint query, OnNcPaintBar skips DoPaintNC.
    EXPECT_EQ(bar.m_nOwnPaints, nOwnPaints) << "a handled paint query leaves the bar painting nothing";

    // an owner is asked before the parent
    bar.SetOwner(&owner);
    const int nHostQueries = host.m_nSizeQueries + host.m_nPaintQueries;
    refresh();
    EXPECT_GT(owner.m_nSizeQueries, 0);
    // The hosted bar has no dock site, so the owner is asked before the parent and the host gets
    // no more queries.
    EXPECT_EQ(host.m_nSizeQueries + host.m_nPaintQueries, nHostQueries);
    CExtControlBar::g_bCustomNcAreaEnabled = false;
    bar.DestroyWindow();
    owner.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(ExtControlBarNcAreaTest, AFloatingResizablePaneKeepsAOnePixelRing)
{
    CExtControlBar* pFloating = NewPane("Floating", 300, 200);
    Layout();
    ASSERT_TRUE(pFloating->FloatAt(300, 200, CBRS_ALIGN_TOP));
    Layout();
    ASSERT_TRUE(pFloating->IsFloating());
    CRect rcWindow, rcClient;
    pFloating->GetWindowRect(&rcWindow);
    pFloating->GetClientRect(&rcClient);
    pFloating->ClientToScreen(&rcClient);
    // A floating resizable pane keeps a non-client ring one pixel wide on every side.
    rcWindow.DeflateRect(1, 1);
    EXPECT_EQ(rcClient, rcWindow);
    for (int nTheme : {0, 2})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        CWnd* pMiniFrame = pFloating->GetParentFrame();
        ASSERT_NE(pMiniFrame, nullptr);
        // The floating frame is brought to the top without activation so that the screen capture
        // shows it whole.
        pMiniFrame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        pMiniFrame->RedrawWindow(nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pMiniFrame->m_hWnd, false);
        ASSERT_FALSE(shot.IsEmpty());
        kxgui::SaveArtifact(shot, std::string("floating-pane-ring-") + ExtTestThemeName(nTheme) + ".png");
    }
}

// A tool bar that shows where its client area is: white, framed red.
class CClientMarkedToolBar : public CExtToolControlBar
{
public:
    // The client area is filled white inside a one-pixel red frame, so a screenshot shows where it
    // lies.
    void DoPaint(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
        CBrush brush(RGB(255, 0, 0));
        pDC->FrameRect(&rc, &brush);
    }
};

TEST_F(ExtControlBarNcAreaTest, AFloatingToolBarsClientAreaIsItsWholeWindowWhateverItsBorderStyle)
{
    CClientMarkedToolBar tool;
    ASSERT_TRUE(tool.Create("Tools", &m_frame, kIdTool + 40, WS_CHILD | WS_VISIBLE | WS_BORDER | CBRS_TOP));
    tool.EnableDocking(CBRS_ALIGN_ANY);
    tool.m_sizeDockedH = CSize(120, 30);
    m_frame.DockControlBar(&tool, AFX_IDW_DOCKBAR_TOP);
    Layout();
    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    m_frame.FloatControlBar(&tool, CPoint(rcFrame.left + 200, rcFrame.top + 200));
    Layout();
    ASSERT_TRUE(tool.IsFloating());
    CFrameWnd* pFloat = tool.GetParentFrame();
    ASSERT_TRUE(pFloat != nullptr && pFloat != &m_frame);
    auto clientInWindow = [&tool]
    {
        CRect rcWindow, rcClient;
        tool.GetWindowRect(&rcWindow);
        tool.GetClientRect(&rcClient);
        tool.ClientToScreen(&rcClient);
        return std::make_pair(rcWindow, rcClient);
    };
    auto [rcWindow, rcClient] = clientInWindow();
    ASSERT_FALSE(rcWindow.IsRectEmpty());
    // Even with WS_BORDER, a floating tool bar's client area covers its whole window.
    EXPECT_EQ(rcClient, rcWindow);

    pFloat->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pFloat->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(pFloat->m_hWnd, false);
    ASSERT_FALSE(shot.IsEmpty());
    kxgui::SaveArtifact(shot, "floating-toolbar-client.png");
    CRect rcFloat;
    pFloat->GetWindowRect(&rcFloat);
    // The bar's window is moved into the floating frame's coordinates, which are the coordinates
    // of the capture.
    const CRect rcBar = rcWindow - rcFloat.TopLeft();
    // the red frame runs along the window's own edge
    EXPECT_EQ(shot.At(rcBar.left, rcBar.top), RGB(255, 0, 0));
    EXPECT_EQ(shot.At(rcBar.right - 1, rcBar.bottom - 1), RGB(255, 0, 0));
    EXPECT_EQ(shot.At(rcBar.left + 1, rcBar.top + 1), RGB(255, 255, 255));

    // a bar moved inside its floating dock bar keeps its client area with it
    tool.SetWindowPos(nullptr, 3, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::tie(rcWindow, rcClient) = clientInWindow();
    EXPECT_EQ(rcClient, rcWindow);
    tool.DestroyWindow();
}

} // namespace
