// The tool bar on a docking frame: its buttons from the test resource's tool
// bar 128, the button array, the layout of docked, vertical and floating
// bars, mouse input with real clicks, drop-down menus handed from button to
// button, command-UI update, the chevron and the colour button, and how the
// bar paints in each theme.
#include "framework/win/DockContext.h"
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupColorMenuWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtCapturingToolBar.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace tool_control_bar_test
{

const UINT kIdBar = AFX_IDW_CONTROLBAR_FIRST + 40;
const UINT kBold = 0x7401, kItalic = 0x7402, kOpen = 0x7403, kColour = 0x7404, kPrint = 0x7405, kHelp = 0x7406;
const UINT kRecent = 0x7407;
const UINT kOpenMenu = 0x7410;
const char* const kProfile = "tool-bar-test";

// The frame the bar docks in: it records the commands and colour
// notifications it receives and answers the update of every command of the
// test tool bar from a table.
class CCommandFrame : public CTestDockFrame
{
public:
    struct State
    {
        bool bEnabled = true;
        int nCheck = -1; // -1: not a check box
    };

    std::vector<UINT> m_arrCommands;
    std::vector<COLORREF> m_arrColours;
    std::map<UINT, State> m_states;
    bool m_bSuppressTips = false; // the answer to a bar button's covering notice

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID >= kBold && nID <= kRecent)
        {
            if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr)
            {
                auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
                const State& state = m_states[nID];
                pCmdUI->Enable(state.bEnabled);
                if (state.nCheck >= 0)
                    pCmdUI->SetCheck(state.nCheck);
                return TRUE;
            }
            if (nCode == CN_COMMAND)
            {
                if (pHandlerInfo == nullptr)
                    m_arrCommands.push_back(nID);
                return TRUE;
            }
        }
        return CTestDockFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally)
        {
            m_arrColours.push_back(static_cast<COLORREF>(wParam));
            return 0;
        }
        if (message == CExtPopupMenuWnd::g_nMsgItemCoveringNotification && m_bSuppressTips)
        {
            auto* pNotice = reinterpret_cast<CExtPopupMenuWnd::ItemCoveringNotice*>(wParam);
            if (pNotice->m_pBarButton != nullptr)
                pNotice->m_nFlags |= CExtPopupMenuWnd::ItemCoveringNotice::SUPPRESS_TIPS;
            return 0;
        }
        return CTestDockFrame::WindowProc(message, wParam, lParam);
    }
};

class ExtToolControlBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_nAnimation = g_nDefaultAnimationKind;
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 640, 400), "Kestrelux tool bar test"));
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_frame.m_hWnd));
        ASSERT_TRUE(m_bar.Create("Tools", &m_frame, kIdBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
        m_bar.SetOwner(&m_frame);
        m_bar.EnableDocking(CBRS_ALIGN_ANY);
        kxgui::Activate(m_frame.m_hWnd);
    }
    void TearDown() override
    {
        CExtToolControlBar::CancelTrackingInAllBars();
        kxgui::PumpUntilIdle();
        m_frame.DestroyWindow();
        g_CmdManager->ResetProfile(kProfile);
        g_PaintManager.InstallPaintManager(nullptr);
        g_nDefaultAnimationKind = m_nAnimation;
        kxgui::PumpUntilIdle();
    }
    // The test bar loaded and docked at the top, its drop-down and colour
    // buttons set up.
    void LoadAndDock()
    {
        ASSERT_TRUE(m_bar.LoadToolBarResource(128, RGB(192, 192, 192)));
        ASSERT_TRUE(m_bar.SetButtonMenu(3, ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kOpenMenu)), true,
                                        true, false));
        auto* pColour = new CExtBarColorButton(&m_bar, kColour, 0, RGB(255, 0, 0), RGB(0, 0, 0), 77);
        ASSERT_TRUE(m_bar.RemoveButton(4, false));
        ASSERT_TRUE(m_bar.InsertSpecButton(4, pColour, false));
        m_frame.DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
        Layout();
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // A second bar of the test resource, docked at the top.
    void CreateDocked(CExtToolControlBar& bar, LPCTSTR lpszTitle, UINT nId)
    {
        ASSERT_TRUE(bar.Create(lpszTitle, &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
        bar.SetOwner(&m_frame);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(bar.LoadToolBarResource(128));
        m_frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
        Layout();
    }
    CPoint Centre(int nIndex) { return m_bar.GetButton(nIndex)->GetRect().CenterPoint(); }
    void IdleUpdate()
    {
        m_bar.OnUpdateCmdUI(&m_frame, TRUE);
        kxgui::PumpUntilIdle();
    }

    CCommandFrame m_frame;
    CExtToolControlBar m_bar;
    int m_nAnimation = 0;
};

// A button's style takes the system's own type, which a derived button's
// overrides name.
static_assert(std::is_same_v<decltype(&CExtBarButton::SetStyle), void (CExtBarButton::*)(DWORD)>);
static_assert(std::is_same_v<decltype(&CExtBarButton::ModifyStyle), void (CExtBarButton::*)(DWORD, DWORD)>);

TEST(ExtBarButton, StyleAndIdRules)
{
    CExtBarButton button(nullptr, 0, 0);
    EXPECT_TRUE(button.IsSeparator());
    button.SetCmdID(100);
    EXPECT_FALSE(button.IsSeparator());
    EXPECT_EQ(button.GetCmdID(false), 100u);
    button.ModifyStyle(TBBS_CHECKED, TBBS_CHECKED);
    EXPECT_FALSE(button.IsPressed());
    button.ModifyStyle(TBBS_CHECKED);
    EXPECT_TRUE(button.IsPressed());
    // only the effective id follows an auto-change choice
    button.SetCmdID(200, true);
    EXPECT_EQ(button.GetCmdID(true), 200u);
    EXPECT_EQ(button.GetCmdID(false), 100u);
    button.SetStyle(TBBS_SEPARATOR);
    EXPECT_EQ(button.GetCmdID(true), 0u);
    EXPECT_EQ(button.GetCmdID(false), 0u);
    // one wrap flag per layout kind
    button.SetWrapAfter(1, true);
    EXPECT_FALSE(button.GetWrapAfter(0));
    EXPECT_TRUE(button.GetWrapAfter(1));
    EXPECT_FALSE(button.GetWrapAfter(2));
    // a null menu keeps the flags of the previous call
    HMENU hMenu = ::CreatePopupMenu();
    button.SetCmdID(100);
    button.SetMenu(hMenu, true, true);
    EXPECT_TRUE(button.IsFirstSubmenu());
    EXPECT_TRUE(button.CanTrackMenu(false));
    button.SetMenu(nullptr, false, false);
    EXPECT_TRUE(button.IsFirstSubmenu());
    EXPECT_FALSE(::IsMenu(hMenu));

    CExtBarContentExpandButton chevron;
    EXPECT_EQ(chevron.MeasureButton(nullptr, CSize(16, 22), true), CSize(11, 22));
    EXPECT_EQ(chevron.MeasureButton(nullptr, CSize(24, 16), false), CSize(24, 11));

    // the colour button's drop-down counts for its size but is no menu
    CExtBarColorButton colour;
    EXPECT_TRUE(colour.CanTrackMenu(false));
    EXPECT_FALSE(colour.HasDropDownMenu());
    colour.SetColor(RGB(1, 2, 3), true);
    EXPECT_EQ(colour.GetColor(false), RGB(1, 2, 3));
    colour.SetColor(RGB(4, 5, 6), false);
    EXPECT_EQ(colour.GetColor(true), RGB(4, 5, 6));
}

TEST_F(ExtToolControlBarTest, ButtonArray)
{
    // an empty bar is the default size, plus 4 across without a dock site
    CExtToolControlBar loose;
    loose.m_dwStyle = CBRS_ALIGN_TOP;
    EXPECT_EQ(loose.CalcFixedLayout(FALSE, TRUE), CSize(23, 26));
    loose.m_dwStyle = CBRS_ALIGN_LEFT;
    EXPECT_EQ(loose.CalcFixedLayout(FALSE, FALSE), CSize(27, 22));
    m_frame.DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(m_bar.CalcFixedLayout(FALSE, TRUE), CSize(23, 22));
    EXPECT_TRUE(m_bar.SetButtons(nullptr, 0));
    EXPECT_EQ(m_bar.GetButtonsCount(), 0);
    EXPECT_EQ(m_bar.GetChevron(), nullptr);

    const UINT ids[] = {kBold, 0, kItalic};
    ASSERT_TRUE(m_bar.SetButtons(ids, 3));
    ASSERT_EQ(m_bar.GetButtonsCount(), 4);
    EXPECT_TRUE(m_bar.IsChevronButton(3));
    EXPECT_EQ(m_bar.GetButtonID(3), CExtBarContentExpandButton::kChevronCmdID);
    EXPECT_TRUE(m_bar.GetButton(1)->IsSeparator());
    // appended before the chevron; a position beyond the count fails
    EXPECT_TRUE(m_bar.InsertButton(-1, kPrint, false));
    EXPECT_EQ(m_bar.GetButtonID(3), kPrint);
    EXPECT_TRUE(m_bar.IsChevronButton(4));
    EXPECT_FALSE(m_bar.InsertButton(6, kHelp, false));
    EXPECT_FALSE(m_bar.RemoveButton(4, false));
    EXPECT_TRUE(m_bar.RemoveButton(3, false));
    EXPECT_EQ(m_bar.GetButtonsCount(), 4);
    EXPECT_EQ(m_bar.GetButton(9), nullptr);
    EXPECT_EQ(m_bar.GetButtonStyle(9), 0u);
}

// A bar whose button array the test reaches.
class CArrayBar : public CExtToolControlBar
{
public:
    using CExtToolControlBar::m_arrButtons;
};

TEST_F(ExtToolControlBarTest, AButtonArrayThatCannotGrowRefusesTheInsertion)
{
    CArrayBar bar;
    CreateDocked(bar, "Full", kIdBar + 1);
    const int nCount = bar.GetButtonsCount();
    std::vector<CExtBarButton*> arrBefore;
    for (int i = 0; i < nCount; ++i)
        arrBefore.push_back(bar.GetButton(i));
    // the next growth asks for more than can be allocated
    bar.m_arrButtons.FreeExtra();
    bar.m_arrButtons.SetSize(nCount, std::numeric_limits<INT_PTR>::max() / 2);
    bool bInserted = true;
    EXPECT_NO_THROW(bInserted = bar.InsertButton(0, kHelp, false));
    EXPECT_FALSE(bInserted);
    ASSERT_EQ(bar.GetButtonsCount(), nCount);
    for (int i = 0; i < nCount; ++i)
        EXPECT_EQ(bar.GetButton(i), arrBefore[static_cast<size_t>(i)]) << i;
    bar.m_arrButtons.SetSize(nCount, 0);
    EXPECT_TRUE(bar.InsertButton(0, kHelp, false));
}

TEST_F(ExtToolControlBarTest, TheControlOrMenuAButtonHoldsIsKeptWhenGivenAgain)
{
    LoadAndDock();
    auto* pButton = new CExtBarButton(&m_bar, kBold, 0);
    HMENU hMenu = ::CreatePopupMenu();
    ASSERT_TRUE(::AppendMenuA(hMenu, MF_STRING, kPrint, "Print"));
    pButton->SetMenu(hMenu, false, true);
    pButton->SetMenu(hMenu, false, true);
    EXPECT_TRUE(::IsMenu(hMenu));
    EXPECT_EQ(pButton->GetMenu(), hMenu);

    auto* pEdit = new CEdit;
    ASSERT_TRUE(pEdit->Create(WS_CHILD | WS_BORDER, CRect(0, 0, 60, 20), &m_bar, 0x7450));
    const HWND hEdit = pEdit->m_hWnd;
    pButton->SetEmbeddedCtrl(pEdit, false);
    pButton->SetEmbeddedCtrl(pEdit, false);
    EXPECT_EQ(pButton->GetEmbeddedCtrl(), pEdit);
    // a freed control would be freed again below
    ASSERT_TRUE(::IsWindow(hEdit)) << "the control given again was destroyed";
    pButton->SetEmbeddedCtrl(nullptr, false);
    EXPECT_FALSE(::IsWindow(hEdit));
    delete pButton;
    EXPECT_FALSE(::IsMenu(hMenu)) << "the button owns the menu";
}

// Adding the MDI windows to the drop-down concerns the menu alone: a control
// the button holds keeps what its owner set.
TEST_F(ExtToolControlBarTest, AppendingMdiWindowsLeavesTheEmbeddedControlAlone)
{
    LoadAndDock();
    CExtBarButton button(&m_bar, kBold, 0);
    CButton box;
    ASSERT_TRUE(box.Create("Box", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 60, 20), &m_bar, 0x7451));
    button.SetEmbeddedCtrl(&box, true);
    box.SendMessage(BM_SETCHECK, BST_CHECKED);

    button.SetAppendMdiWindows(true);
    EXPECT_TRUE(button.IsAppendMdiWindows());
    EXPECT_EQ(box.SendMessage(BM_GETCHECK), BST_CHECKED);
    EXPECT_FALSE(box.IsWindowVisible());
    button.SetAppendMdiWindows(false);
    EXPECT_FALSE(button.IsAppendMdiWindows());
    EXPECT_EQ(box.SendMessage(BM_GETCHECK), BST_CHECKED);
    EXPECT_FALSE(box.IsWindowVisible());
    box.DestroyWindow();
}

TEST_F(ExtToolControlBarTest, HoverCapturesTheMouseThroughTheBarsOwnCapture)
{
    CCapturingToolBar bar;
    CreateDocked(bar, "Capturing", kIdBar + 2);
    CExtBarButton* pButton = bar.GetButton(0);
    ASSERT_FALSE(pButton->IsSeparator());
    bool bSuspendTips = false;
    pButton->OnHoverChanged(pButton->GetRect().CenterPoint(), true, bSuspendTips);
    EXPECT_EQ(bar.m_nCaptures, 1);
    EXPECT_EQ(::GetCapture(), bar.m_hWnd);
    pButton->OnHoverChanged(pButton->GetRect().CenterPoint(), false, bSuspendTips);
    ::ReleaseCapture();

    // A press on the button holds the mouse through the same capture.
    bar.m_nCaptures = 0;
    const CPoint center = pButton->GetRect().CenterPoint();
    ::SendMessage(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center.x, center.y));
    EXPECT_GE(bar.m_nCaptures, 1);
    EXPECT_EQ(::GetCapture(), bar.m_hWnd);
    ::SendMessage(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(center.x, center.y));
    ::ReleaseCapture();
}

// A bar with its own button factory, help hit test and minimal size, each
// recording what reaches it.
class CRecordingBar : public CExtToolControlBar
{
public:
    static constexpr int kOwnHelpId = 4321;

    CExtBarButton* CreateCommandButton(UINT nCmdID, DWORD dwStyle) override
    {
        CExtBarButton* pButton = CExtToolControlBar::CreateCommandButton(nCmdID, dwStyle);
        m_created.push_back({nCmdID, dwStyle, pButton});
        return pButton;
    }
    // its own answer left of x = 2
    int HelpHitTest(CPoint point) const override
    {
        return point.x < 2 ? kOwnHelpId : CExtToolControlBar::HelpHitTest(point);
    }
    using CExtToolControlBar::GetMinimalSize;
    CSize GetMinimalSize(bool bHorz) const override
    {
        m_arrMinimalAsked.push_back(bHorz);
        return CExtToolControlBar::GetMinimalSize(bHorz);
    }

    struct Created
    {
        UINT nCmdID;
        DWORD dwStyle;
        CExtBarButton* pButton;
    };
    std::vector<Created> m_created;
    mutable std::vector<bool> m_arrMinimalAsked;
};

TEST_F(ExtToolControlBarTest, ADerivedBarsButtonsHelpAndMinimalSizeAreItsOwn)
{
    CRecordingBar bar;
    CreateDocked(bar, "Recording", kIdBar + 7);
    // every command button comes from the factory, in resource order
    const UINT expected[] = {kBold, kItalic, 0, kOpen, kColour, 0, kPrint, kHelp};
    ASSERT_EQ(bar.m_created.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(bar.m_created[i].nCmdID, expected[i]) << i;
        EXPECT_EQ(bar.m_created[i].dwStyle, 0u) << i;
        EXPECT_EQ(bar.m_created[i].pButton, bar.GetButton(static_cast<int>(i))) << i;
    }
    ASSERT_TRUE(bar.InsertButton(1, kRecent, false));
    ASSERT_EQ(bar.m_created.size(), std::size(expected) + 1);
    EXPECT_EQ(bar.m_created.back().nCmdID, kRecent);
    EXPECT_EQ(bar.m_created.back().pButton, bar.GetButton(1));

    // the framework's help hit test reaches the bar's own
    const CPoint ptButton = bar.GetButton(0)->GetRect().CenterPoint();
    ASSERT_GE(ptButton.x, 2);
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(1, ptButton.y)), 0x10000 + CRecordingBar::kOwnHelpId);
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(ptButton.x, ptButton.y)),
              0x10000 + static_cast<LRESULT>(kBold));

    // the docking asks the minimal size for the way the bar is docked
    const CExtControlBar& pane = bar;
    bar.m_arrMinimalAsked.clear();
    EXPECT_EQ(pane.GetMinimalSize(), bar.GetMinimalSize(true));
    EXPECT_EQ(bar.m_arrMinimalAsked, (std::vector<bool>{true, true}));
    m_frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    Layout();
    bar.m_arrMinimalAsked.clear();
    EXPECT_EQ(pane.GetMinimalSize(), bar.GetMinimalSize(false));
    EXPECT_EQ(bar.m_arrMinimalAsked, (std::vector<bool>{false, false}));
    bar.DestroyWindow();
}

// The bar's inside rectangle is its own, with the system's bool, and its
// right-to-left answer has a second, non-const form.
static_assert(
    std::is_same_v<decltype(&CExtToolControlBar::CalcInsideRect), void (CExtToolControlBar::*)(CRect&, bool) const>);
static_assert(std::is_same_v<decltype(static_cast<bool (CExtToolControlBar::*)()>(&CExtToolControlBar::IsRightToLeft)),
                             bool (CExtToolControlBar::*)()>);
static_assert(
    std::is_same_v<decltype(static_cast<bool (CExtToolControlBar::*)() const>(&CExtToolControlBar::IsRightToLeft)),
                   bool (CExtToolControlBar::*)() const>);

// Answers right to left only where the buttons are built.
class CReversedButtonsBar : public CExtToolControlBar
{
public:
    using CExtToolControlBar::IsRightToLeft;
    bool IsRightToLeft() override { return true; }
};

// Its inside rectangle narrower by m_nExtra on each side along the bar.
class CWideEndsBar : public CExtToolControlBar
{
public:
    void CalcInsideRect(CRect& rect, bool bHorz) const override
    {
        CExtToolControlBar::CalcInsideRect(rect, bHorz);
        rect.DeflateRect(m_nExtra, 0);
    }
    int m_nExtra = 0;
};

// A bar that is no panel but refuses the chevron through the query.
class CChevronRefusingBar : public CExtToolControlBar
{
public:
    bool IsChevronAllowed() const override { return false; }
};

TEST_F(ExtToolControlBarTest, ADerivedBarsButtonOrderInsideRectAndChevronAreItsOwn)
{
    CReversedButtonsBar reversed;
    CreateDocked(reversed, "Reversed", kIdBar + 8);
    const UINT expected[] = {kHelp, kPrint, 0, kColour, kOpen, 0, kItalic, kBold};
    ASSERT_EQ(reversed.GetButtonsCount(), static_cast<int>(std::size(expected)) + 1);
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i)
        EXPECT_EQ(reversed.GetButtonID(i), expected[i]) << i;
    EXPECT_TRUE(reversed.IsChevronButton(static_cast<int>(std::size(expected))));
    reversed.DestroyWindow();

    // the sizing measures the borders through the bar's own inside rectangle
    CWideEndsBar wide;
    CreateDocked(wide, "Wide", kIdBar + 9);
    const CSize sizeBefore = wide.CalcFixedLayout(FALSE, TRUE);
    wide.m_nExtra = 5;
    const CSize sizeWider = wide.CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(sizeWider.cx, sizeBefore.cx + 10);
    EXPECT_EQ(sizeWider.cy, sizeBefore.cy);
    wide.DestroyWindow();

    // only a panel goes without a chevron
    CChevronRefusingBar refusing;
    CreateDocked(refusing, "Refusing", kIdBar + 10);
    ASSERT_NE(refusing.GetChevron(), nullptr);
    EXPECT_TRUE(refusing.IsChevronButton(refusing.GetButtonsCount() - 1));
    EXPECT_EQ(refusing.GetButtonID(refusing.GetButtonsCount() - 1), CExtBarContentExpandButton::kChevronCmdID);
    refusing.DestroyWindow();
}

TEST_F(ExtToolControlBarTest, LoadsTheResourceThroughTheCommandManager)
{
    ASSERT_TRUE(m_bar.LoadToolBarResource(128, RGB(192, 192, 192)));
    const UINT expected[] = {kBold, kItalic, 0, kOpen, kColour, 0, kPrint, kHelp};
    ASSERT_EQ(m_bar.GetButtonsCount(), 9);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(m_bar.GetButtonID(i), expected[i]) << i;
        EXPECT_EQ(m_bar.GetButton(i)->IsSeparator(), expected[i] == 0) << i;
        if (expected[i] == 0)
            continue;
        const CExtCmdItem* pItem = g_CmdManager->FindCommand(kProfile, expected[i]);
        ASSERT_NE(pItem, nullptr) << i;
        const CExtCmdIcon* pIcon = g_CmdManager->GetCommandIcon(kProfile, expected[i]);
        ASSERT_NE(pIcon, nullptr) << i;
        EXPECT_EQ(pIcon->GetSize(), CSize(16, 16)) << i;
    }
    EXPECT_TRUE(m_bar.IsChevronButton(8));
    EXPECT_STREQ(LPCTSTR(g_CmdManager->FindCommand(kProfile, kPrint)->m_sTipTool), "Print");
    // a missing resource keeps the buttons
    EXPECT_FALSE(m_bar.LoadToolBarResource(129));
    EXPECT_EQ(m_bar.GetButtonsCount(), 9);
}

TEST_F(ExtToolControlBarTest, DockedLayoutDropsButtonsIntoTheChevron)
{
    LoadAndDock();
    CRect rcBar;
    m_bar.GetClientRect(&rcBar);
    // docked at the top, all buttons in one row; icons only: 23 x 22
    EXPECT_EQ(m_bar.GetButton(0)->GetSize(), CSize(23, 22));
    EXPECT_EQ(m_bar.GetButton(3)->GetSize(), CSize(34, 22)) << "the drop-down's arrow part";
    EXPECT_EQ(m_bar.GetButton(4)->GetSize(), CSize(34, 22)) << "the colour button's arrow part";
    EXPECT_EQ(m_bar.GetChevron()->GetHiddenButtons().GetSize(), 0);
    EXPECT_EQ(m_bar.GetButton(1)->GetRect().left, m_bar.GetButton(0)->GetRect().right);

    // a separator at the start, after a separator or before a hidden button
    // is not shown
    m_bar.SetButtonStyle(6, m_bar.GetButtonStyle(6) | TBBS_HIDDEN);
    m_bar.InsertButton(0, 0, false);
    m_bar.InsertButton(4, 0, false);
    m_bar.RequestFrameRecalcLayout();
    kxgui::PumpUntilIdle();
    // now: separator, bold, italic, separator, separator, open, colour,
    // separator, print (hidden), help, chevron
    EXPECT_FALSE(m_bar.GetButton(0)->IsVisible());
    EXPECT_TRUE(m_bar.GetButton(3)->IsVisible());
    EXPECT_FALSE(m_bar.GetButton(4)->IsVisible());
    EXPECT_FALSE(m_bar.GetButton(7)->IsVisible());
    EXPECT_EQ(m_bar.GetButton(5)->GetRect().left, m_bar.GetButton(3)->GetRect().right);

    // too short: the buttons that pass the end go into the chevron
    m_bar.SetWindowPos(nullptr, 0, 0, 100, rcBar.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_bar.ArrangeButtons();
    const auto& hidden = m_bar.GetChevron()->GetHiddenButtons();
    ASSERT_GT(hidden.GetSize(), 0);
    for (INT_PTR i = 0; i < hidden.GetSize(); ++i)
    {
        EXPECT_FALSE(hidden[i]->IsVisible());
        EXPECT_EQ(hidden[i]->GetStyle() & TBBS_HIDDEN, 0u);
    }
    EXPECT_TRUE(m_bar.GetChevron()->IsVisible());
}

TEST_F(ExtToolControlBarTest, LengthAskedForIsTheWindowsLengthAndKeepsTheMinimalWidth)
{
    LoadAndDock();
    const CSize sizeRow = m_bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    // docked horizontally, the bar's height is the base of its minimal width
    EXPECT_EQ(m_bar.GetMinimalWidth(), sizeRow.cy);
    // the buttons of the one row, without the chevron
    int nRowWidth = 0;
    for (int i = 0; i + 1 < m_bar.GetButtonsCount(); ++i)
        if ((m_bar.GetButtonStyle(i) & TBBS_HIDDEN) == 0)
            nRowWidth += m_bar.GetButton(i)->GetSize().cx;
    CRect rcInside(0, 0, 0, 0);
    m_bar.CalcInsideRect(rcInside, true);
    const int nBorders = -rcInside.Width();
    ASSERT_GT(nBorders, 0);
    // a window as long as the row and its borders holds the row; one pixel
    // less wraps it
    EXPECT_EQ(m_bar.CalcDynamicLayout(nRowWidth + nBorders, LM_HORZ).cy, sizeRow.cy);
    EXPECT_GT(m_bar.CalcDynamicLayout(nRowWidth + nBorders - 1, LM_HORZ).cy, sizeRow.cy);
    Layout();
}

TEST_F(ExtToolControlBarTest, IdleUpdateEnablesChecksAndMarks)
{
    LoadAndDock();
    m_frame.m_states[kBold].nCheck = 1;
    m_frame.m_states[kItalic].nCheck = 2;
    m_frame.m_states[kPrint].bEnabled = false;
    IdleUpdate();
    EXPECT_EQ(m_bar.GetButtonStyle(0) & (TBBS_CHECKED | TBBS_CHECKBOX), TBBS_CHECKED | TBBS_CHECKBOX);
    EXPECT_EQ(m_bar.GetButtonStyle(1) & TBBS_INDETERMINATE, TBBS_INDETERMINATE);
    EXPECT_NE(m_bar.GetButtonStyle(6) & TBBS_DISABLED, 0u);
    EXPECT_FALSE(g_CmdManager->FindCommand(kProfile, kPrint)->IsEnabled());
    EXPECT_TRUE(g_CmdManager->FindCommand(kProfile, kBold)->IsChecked());
    // the chevron is left alone
    EXPECT_EQ(m_bar.GetButtonStyle(8) & TBBS_DISABLED, 0u);
}

// A docked bar nobody gave an owner has its dock bar as parent, which
// handles no command: the press asks the frame whether the command is on.
TEST_F(ExtToolControlBarTest, APressWithoutOwnerAsksTheDockingFrame)
{
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.Create("No owner", &m_frame, kIdBar + 8, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(bar.LoadToolBarResource(128));
    m_frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_EQ(bar.GetButtonID(6), kPrint);
    ASSERT_FALSE(bar.GetOwner()->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    const CPoint ptPrint = bar.GetButton(6)->GetRect().CenterPoint();

    kxgui::Click(bar.m_hWnd, ptPrint);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_frame.m_arrCommands, std::vector<UINT>{kPrint});
    EXPECT_EQ(bar.GetButtonStyle(6) & TBBS_DISABLED, 0u);

    // the frame turns the command off: the press finds the button disabled
    m_frame.m_states[kPrint].bEnabled = false;
    kxgui::Click(bar.m_hWnd, ptPrint);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_frame.m_arrCommands.size(), 1u);
    EXPECT_NE(bar.GetButtonStyle(6) & TBBS_DISABLED, 0u);
    bar.DestroyWindow();
}

// A window that handles Print on its own: it turns the command on and
// records each one it receives.
class CPrintHandler : public CWnd
{
public:
    int m_nPrints = 0;

protected:
    afx_msg void OnPrint() { ++m_nPrints; }
    afx_msg void OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPrintHandler, CWnd)
ON_COMMAND(kPrint, OnPrint)
ON_UPDATE_COMMAND_UI(kPrint, OnUpdatePrint)
END_MESSAGE_MAP()

// The buttons of a bar given an owner deliver to that owner, so the press
// asks the owner whether the command is on, not the frame.
TEST_F(ExtToolControlBarTest, APressAsksTheOwnerGivenToTheBar)
{
    CPrintHandler handler;
    ASSERT_TRUE(handler.Create(nullptr, "handler", WS_CHILD, CRect(0, 0, 10, 10), &m_frame, 0x7460));
    ASSERT_TRUE(m_bar.LoadToolBarResource(128));
    m_bar.SetOwner(&handler);
    m_frame.DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_EQ(m_bar.GetButtonID(6), kPrint);
    // the frame alone would turn Print off
    m_frame.m_states[kPrint].bEnabled = false;

    kxgui::Click(m_bar.m_hWnd, Centre(6));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(handler.m_nPrints, 1);
    EXPECT_TRUE(m_frame.m_arrCommands.empty());
    EXPECT_EQ(m_bar.GetButtonStyle(6) & TBBS_DISABLED, 0u);
    handler.DestroyWindow();
}

// A window tree attached to no profile: the resource goes into the default
// profile and the bar gets its buttons.
TEST_F(ExtToolControlBarTest, ABarOutsideEveryProfileLoadsIntoTheDefaultOne)
{
    CTestDockFrame frame;
    ASSERT_TRUE(frame.CreateTestFrame(CRect(0, 0, 400, 200), "No profile"));
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.Create("Tools", &frame, kIdBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    EXPECT_EQ(g_CmdManager->GetWindowProfileName(bar.m_hWnd), nullptr);

    EXPECT_TRUE(bar.LoadToolBarResource(128));
    ASSERT_GE(bar.GetButtonsCount(), 7);
    EXPECT_EQ(bar.GetButtonID(0), kBold);
    EXPECT_EQ(bar.GetButtonID(6), kPrint);
    EXPECT_NE(g_CmdManager->FindCommand(nullptr, kBold), nullptr);
    frame.DestroyWindow();
    g_CmdManager->ResetProfile(nullptr);
}

// A colour button of a bar outside every profile shows its colour through
// the default profile's icon of its command.
TEST_F(ExtToolControlBarTest, AColourButtonOutsideEveryProfileSetsTheDefaultIcon)
{
    CTestDockFrame frame;
    ASSERT_TRUE(frame.CreateTestFrame(CRect(0, 0, 400, 200), "No profile"));
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.Create("Tools", &frame, kIdBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    ASSERT_EQ(g_CmdManager->GetWindowProfileName(bar.m_hWnd), nullptr);
    ASSERT_NE(g_CmdManager->NewCommand(nullptr, kColour), nullptr);
    auto* pButton = new CExtBarColorButton(&bar, kColour, 0, RGB(255, 0, 0), 0, 0);
    ASSERT_TRUE(bar.InsertSpecButton(-1, pButton));
    pButton->SetColor(RGB(0, 0, 255), false);
    const CExtCmdIcon* pIcon = g_CmdManager->GetCommandIcon(nullptr, kColour);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_FALSE(pIcon->IsEmpty());
    frame.DestroyWindow();
    g_CmdManager->ResetProfile(nullptr);

    // a button made for a bar not created yet sets its icon there as well
    CExtToolControlBar unmade;
    ASSERT_NE(g_CmdManager->NewCommand(nullptr, kColour), nullptr);
    CExtBarColorButton button(&unmade, kColour, 0, RGB(255, 0, 0), 0, 0);
    pIcon = g_CmdManager->GetCommandIcon(nullptr, kColour);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_FALSE(pIcon->IsEmpty());
    g_CmdManager->ResetProfile(nullptr);
}

// The buttons of a bar outside every profile find their commands, and
// register their menus, in the default profile: they show their text and
// measure to it.
TEST_F(ExtToolControlBarTest, ButtonsOfABarOutsideEveryProfileUseTheDefaultOne)
{
    CTestDockFrame frame;
    ASSERT_TRUE(frame.CreateTestFrame(CRect(0, 0, 400, 200), "No profile"));
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.Create("Tools", &frame, kIdBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    ASSERT_EQ(g_CmdManager->GetWindowProfileName(bar.m_hWnd), nullptr);
    ASSERT_TRUE(bar.LoadToolBarResource(128));
    CExtCmdItem* pBold = g_CmdManager->FindCommand(nullptr, kBold);
    ASSERT_NE(pBold, nullptr);
    pBold->m_sToolbarText = "Bold\tCtrl+B";
    CExtBarButton* pButton = bar.GetButton(0);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->FindCmdItem(kBold), pBold);
    EXPECT_EQ(pButton->GetText(), CString("Bold"));
    // the text comes from the default profile, an icon only from the bar's own
    ASSERT_NE(g_CmdManager->GetCommandIcon(nullptr, kBold), nullptr);
    EXPECT_EQ(pButton->GetCmdIcon(), nullptr);
    {
        CClientDC dc(&bar);
        CFont* pOldFont = dc.SelectObject(bar.GetBarFont(false));
        EXPECT_GT(pButton->MeasureButton(&dc, CSize(0, 0), true).cx, 0) << "measured to its text";
        dc.SelectObject(pOldFont);
    }

    const UINT kMenuCommand = 0x7480;
    HMENU hMenu = ::CreatePopupMenu();
    ASSERT_TRUE(::AppendMenuA(hMenu, MF_STRING, kMenuCommand, "Menu command"));
    ASSERT_EQ(g_CmdManager->FindCommand(nullptr, kMenuCommand), nullptr);
    pButton->SetMenu(hMenu, false, true);
    EXPECT_NE(g_CmdManager->FindCommand(nullptr, kMenuCommand), nullptr) << "the menu's command registered";
    frame.DestroyWindow();
    g_CmdManager->ResetProfile(nullptr);
}

TEST_F(ExtToolControlBarTest, CheckBoxRunsItsCommandThenToggles)
{
    LoadAndDock();
    m_frame.m_states[kBold].nCheck = 0;
    IdleUpdate();
    kxgui::Click(m_bar.m_hWnd, Centre(0));
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_frame.m_arrCommands, std::vector<UINT>{kBold});
    // the release gave the checked look, then the update set the check the
    // application holds
    EXPECT_EQ(m_bar.GetButtonStyle(0) & (TBBS_PRESSED | TBBS_INDETERMINATE), 0u);

    // the update does not answer any more: the toggled look stays
    m_frame.m_states[kBold].nCheck = -1;
    m_bar.SetButtonStyle(0, (m_bar.GetButtonStyle(0) & ~TBBS_CHECKED) | TBBS_INDETERMINATE | TBBS_CHECKBOX);
    kxgui::Click(m_bar.m_hWnd, Centre(0));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_frame.m_arrCommands.size(), 2u);
    EXPECT_EQ(m_bar.GetButtonStyle(0) & (TBBS_CHECKED | TBBS_INDETERMINATE), TBBS_CHECKED);

    // press, move away and back: the pressed look follows the cursor
    kxgui::InputScript().MoveTo(m_bar.m_hWnd, Centre(1)).ButtonDown().Send();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetPressedButton(), 1);
    EXPECT_NE(m_bar.GetButtonStyle(1) & TBBS_PRESSED, 0u);
    kxgui::InputScript().MoveTo(m_frame.m_hWnd, CPoint(300, 300)).Send();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_bar.GetButtonStyle(1) & TBBS_PRESSED, 0u);
    EXPECT_EQ(m_bar.GetPressedButton(), 1);
    kxgui::InputScript().MoveTo(m_bar.m_hWnd, Centre(1) + CPoint(1, 1)).Send();
    kxgui::PumpUntilIdle();
    EXPECT_NE(m_bar.GetButtonStyle(1) & TBBS_PRESSED, 0u);
    // and released away: nothing runs and the pressed look goes
    kxgui::InputScript().MoveTo(m_frame.m_hWnd, CPoint(300, 300)).ButtonUp().Send();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_frame.m_arrCommands.size(), 2u);
    EXPECT_EQ(m_bar.GetButtonStyle(1) & TBBS_PRESSED, 0u);
    EXPECT_EQ(m_bar.GetPressedButton(), -1);

    // a disabled plain button ignores clicks
    m_frame.m_states[kPrint].bEnabled = false;
    IdleUpdate();
    kxgui::Click(m_bar.m_hWnd, Centre(6));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_frame.m_arrCommands.size(), 2u);
    EXPECT_EQ(m_bar.GetButtonStyle(6) & TBBS_PRESSED, 0u);
}

TEST_F(ExtToolControlBarTest, HoverShowsTheTipOfTheButton)
{
    LoadAndDock();
    CPoint pt = Centre(6);
    m_bar.ClientToScreen(&pt);
    kxgui::MoveMouseTo(CPoint(pt.x, pt.y + 200));
    kxgui::PumpUntilIdle();
    kxgui::MoveMouseTo(pt);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_bar.GetHoverButton(), 6);
    EXPECT_TRUE(m_bar.GetButton(6)->IsHover());
    CExtPopupMenuTipWnd& tip = CExtPopupMenuTracker::Instance().GetTipWnd();
    EXPECT_STREQ(LPCTSTR(tip.m_sText), "Print");
    EXPECT_EQ(tip.GetTipType(), CExtPopupMenuTipWnd::TipTypeRectBelow);
    // the framework's tooltip control gets nothing: the bar shows its own
    EXPECT_EQ(m_bar.OnToolHitTest(Centre(6), nullptr), -1);
    // leaving the bar ends the hover
    kxgui::MoveMouseTo(CPoint(pt.x, pt.y + 200));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_bar.GetHoverButton(), -1);
    tip.Hide();
}

// The tip window is shared: when another window's tip stands in it, the next
// move over the hover button shows that button's tip again, at its place,
// and counts as handled.
TEST_F(ExtToolControlBarTest, TheHoverTipComesBackFromAnotherWindowsTip)
{
    LoadAndDock();
    CExtPopupMenuTipWnd& tip = CExtPopupMenuTracker::Instance().GetTipWnd();
    tip.Hide();
    kxgui::InputScript().MoveTo(m_frame.m_hWnd, CPoint(300, 300)).Send();
    kxgui::PumpUntilIdle();
    kxgui::InputScript().MoveTo(m_bar.m_hWnd, Centre(6)).Send();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetHoverButton(), 6);
    ASSERT_STREQ(LPCTSTR(tip.m_sText), "Print");
    const CRect rcPrint = tip.m_rcExcludeArea;
    ASSERT_FALSE(rcPrint.IsRectEmpty());

    tip.SetText("Other");
    ASSERT_TRUE(tip.Show(&m_frame, CRect(10, 300, 60, 320)));
    EXPECT_TRUE(m_bar.HandleMouseMove(0, Centre(6))) << "the tip moved back";
    EXPECT_STREQ(LPCTSTR(tip.m_sText), "Print");
    EXPECT_EQ(tip.m_rcExcludeArea, rcPrint);
    tip.Hide();
}

// The frame's answer to a button's covering notice suspends the bar's tips,
// its own and those of its caption buttons, until a hover change that the
// frame does not suppress.
TEST_F(ExtToolControlBarTest, TheFrameMaySuspendTheBarsTips)
{
    LoadAndDock();
    CExtPopupMenuTipWnd& tip = CExtPopupMenuTracker::Instance().GetTipWnd();
    tip.Hide();
    CPoint pt = Centre(6);
    m_bar.ClientToScreen(&pt);
    const CPoint ptAway(pt.x, pt.y + 200);
    kxgui::MoveMouseTo(ptAway);
    kxgui::PumpUntilIdle();

    m_frame.m_bSuppressTips = true;
    kxgui::MoveMouseTo(pt);
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetHoverButton(), 6);
    EXPECT_NE(m_bar.m_bNoNcButtonTips, 0);
    EXPECT_EQ(m_bar.GetNcButtonsTipWnd(), nullptr);
    EXPECT_TRUE(tip.m_rcExcludeArea.IsRectEmpty()) << "no tip for the button";
    EXPECT_EQ(m_bar.OnToolHitTest(Centre(6), nullptr), -1);
    kxgui::MoveMouseTo(ptAway);
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetHoverButton(), -1);
    EXPECT_EQ(m_bar.GetNcButtonsTipWnd(), nullptr);

    m_frame.m_bSuppressTips = false;
    kxgui::MoveMouseTo(pt);
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetHoverButton(), 6);
    EXPECT_EQ(m_bar.m_bNoNcButtonTips, 0);
    EXPECT_EQ(m_bar.GetNcButtonsTipWnd(), &tip);
    EXPECT_STREQ(LPCTSTR(tip.m_sText), "Print");
    EXPECT_FALSE(tip.m_rcExcludeArea.IsRectEmpty());
    tip.Hide();
}

// A frame inside the test frame, with docking of its own, that counts the
// covering notices of bar buttons it receives.
class CInnerDockFrame : public CFrameWnd
{
public:
    std::vector<const CExtBarButton*> m_arrCovered;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CExtPopupMenuWnd::g_nMsgItemCoveringNotification)
        {
            const auto* pNotice = reinterpret_cast<const CExtPopupMenuWnd::ItemCoveringNotice*>(wParam);
            if (pNotice->m_pBarButton != nullptr)
                m_arrCovered.push_back(pNotice->m_pBarButton);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override {}
};

// Only the help mode of the bar's own docking frame holds the covering
// notice back; an outer frame's does not.
TEST_F(ExtToolControlBarTest, OnlyTheBarsOwnFrameInHelpModeHoldsTheCoveringNoticeBack)
{
    CInnerDockFrame inner;
    ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(10, 60, 500, 300), &m_frame));
    ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&inner));
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.Create("Inner tools", &inner, kIdBar + 5, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    ASSERT_TRUE(bar.LoadToolBarResource(128));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    inner.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    inner.RecalcLayout();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(CExtDockBar::GetBarDockingFrame(&bar), &inner);
    CExtBarButton* pButton = bar.GetButton(0);
    ASSERT_FALSE(pButton->IsSeparator());
    const CPoint pt = pButton->GetRect().CenterPoint();

    const struct
    {
        BOOL bOuterHelp, bInnerHelp;
        size_t nNotices;
    } cases[] = {{TRUE, FALSE, 1}, {FALSE, TRUE, 0}, {FALSE, FALSE, 1}};
    for (const auto& c : cases)
    {
        m_frame.m_bHelpMode = c.bOuterHelp;
        inner.m_bHelpMode = c.bInnerHelp;
        inner.m_arrCovered.clear();
        bool bSuspendTips = true;
        pButton->OnHoverChanged(pt, true, bSuspendTips);
        EXPECT_EQ(inner.m_arrCovered.size(), c.nNotices) << c.bOuterHelp << c.bInnerHelp;
        EXPECT_TRUE(inner.m_arrCovered.empty() || inner.m_arrCovered[0] == pButton);
        EXPECT_FALSE(bSuspendTips);
        pButton->OnHoverChanged(pt, false, bSuspendTips);
    }
    m_frame.m_bHelpMode = inner.m_bHelpMode = FALSE;
    bar.DestroyWindow();
    inner.DestroyWindow();
}

// A button that shows the hand cursor over itself.
class CHandButton : public CExtBarButton
{
public:
    using CExtBarButton::CExtBarButton;
    bool OnCursorQuery(CPoint) override
    {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return true;
    }
};

TEST_F(ExtToolControlBarTest, AButtonMaySetItsOwnCursor)
{
    LoadAndDock();
    ASSERT_TRUE(m_bar.InsertSpecButton(7, new CHandButton(&m_bar, kRecent), true));
    Layout();
    const CRect rc = m_bar.GetButton(7)->GetRect();
    kxgui::InputScript onto;
    onto.MoveTo(m_bar.m_hWnd, CPoint(rc.left + 3, rc.top + 3)).Send();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetHoverButton(), 7);
    // a move that changes no hover goes on to the pane's cursor choice
    kxgui::InputScript within;
    within.MoveTo(m_bar.m_hWnd, rc.CenterPoint()).Send();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_bar.GetHoverButton(), 7);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
    // and the cursor query before each move keeps it, not the class cursor
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(
        m_bar.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
    // any other button leaves the cursor to the pane
    within.MoveTo(m_bar.m_hWnd, Centre(6)).Send();
    kxgui::PumpUntilIdle();
    within.MoveTo(m_bar.m_hWnd, Centre(6) + CPoint(1, 1)).Send();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}

// The help hit test of the framework asks the bar's: a command button's id,
// nothing for a separator, the bar's own id off the buttons.
TEST_F(ExtToolControlBarTest, HelpHitTestAnswersTheButtonUnderThePoint)
{
    LoadAndDock();
    const auto helpAt = [this](CPoint pt)
    { return static_cast<int>(m_bar.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y))); };
    EXPECT_EQ(helpAt(Centre(6)), 0x10000 + static_cast<int>(kPrint));
    ASSERT_TRUE(m_bar.GetButton(5)->IsSeparator());
    EXPECT_EQ(helpAt(Centre(5)), -1);
    const CPoint ptOff(m_bar.GetButton(7)->GetRect().right + 2, Centre(7).y);
    ASSERT_EQ(m_bar.HitTest(ptOff), -1);
    EXPECT_EQ(helpAt(ptOff), static_cast<int>(kIdBar));
    // the bar's own: a separator has no id, off the buttons the pane's -1
    EXPECT_EQ(m_bar.HelpHitTest(Centre(6)), static_cast<int>(kPrint));
    EXPECT_EQ(m_bar.HelpHitTest(Centre(5)), -2);
    EXPECT_EQ(m_bar.HelpHitTest(ptOff), -1);
}

TEST_F(ExtToolControlBarTest, DropDownMenusAndSeparatedDropDowns)
{
    LoadAndDock();
    auto* pColour = static_cast<CExtBarColorButton*>(m_bar.GetButton(4));
    pColour->ShowCustomButton(false);
    pColour->SetDefaultButtonText("Automatic");
    // a plain drop-down opens on the press
    kxgui::Click(m_bar.m_hWnd, Centre(3));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(IsPopupTrackingActive());
    EXPECT_TRUE(CExtToolControlBar::g_bMenuTracking);
    EXPECT_EQ(m_bar.GetMenuTrackingButton(), 3);
    EXPECT_NE(m_bar.GetButtonStyle(3) & TBBS_PRESSED, 0u);
    EXPECT_TRUE(m_frame.m_arrCommands.empty());
    // moving onto the colour button hands the menu over
    kxgui::MoveMouseTo(
        [&]
        {
            CPoint pt = Centre(4);
            m_bar.ClientToScreen(&pt);
            return pt;
        }());
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_bar.GetMenuTrackingButton(), 4);
    CExtPopupMenuWnd* pTop = CExtPopupMenuTracker::Instance().GetTopPopup();
    ASSERT_NE(pTop, nullptr);
    EXPECT_TRUE(pTop->IsKindOf(RUNTIME_CLASS(CExtPopupColorMenuWnd)));
    // set up from the button once started: colours, notify value, buttons
    const auto* pColourPopup = static_cast<CExtPopupColorMenuWnd*>(pTop);
    EXPECT_EQ(pColourPopup->m_clrInitial, RGB(255, 0, 0));
    EXPECT_EQ(pColourPopup->m_lParamCookie, 77);
    EXPECT_EQ(pColourPopup->m_nButtons, CExtPopupColorMenuWnd::BUTTON_DEFAULT);
    EXPECT_STREQ(pColourPopup->m_sBtnTextColorDefault, "Automatic");
    // cancelling ends every bar's tracking
    CExtToolControlBar::CancelTrackingInAllBars();
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(CExtToolControlBar::g_bMenuTracking);
    EXPECT_EQ(m_bar.GetMenuTrackingButton(), -1);
    EXPECT_EQ(m_bar.GetButtonStyle(4) & TBBS_PRESSED, 0u);
    EXPECT_FALSE(IsPopupTrackingActive());

    // a separated drop-down: the body delivers on the release, the arrow
    // opens the menu even when disabled
    CExtBarButton* pOpen = m_bar.GetButton(3);
    pOpen->SetSeparatedDropDown(true);
    kxgui::Click(m_bar.m_hWnd, CPoint(pOpen->GetRect().left + 4, Centre(3).y));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_frame.m_arrCommands, std::vector<UINT>{kOpen});
    EXPECT_FALSE(IsPopupTrackingActive());
    m_frame.m_states[kOpen].bEnabled = false;
    IdleUpdate();
    ASSERT_TRUE(pOpen->IsDisabled());
    kxgui::Click(m_bar.m_hWnd, CPoint(pOpen->GetRect().left + 4, Centre(3).y));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(m_frame.m_arrCommands.size(), 1u);
    kxgui::Click(m_bar.m_hWnd, CPoint(pOpen->GetRect().right - 4, Centre(3).y));
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsPopupTrackingActive());
    EXPECT_EQ(m_bar.GetMenuTrackingButton(), 3);
}

// The button whose menu is open is drawn onto its popup where it lies on the
// screen, and keeps its tracked state.
TEST_F(ExtToolControlBarTest, TrackedButtonIsDrawnOntoItsPopupWhereItLies)
{
    LoadAndDock();
    CPoint ptBar(0, 0);
    m_bar.ClientToScreen(&ptBar);
    // 40 pixels above the bar's client area
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), "Kestrelux popup", WS_POPUP,
                               CRect(ptBar.x, ptBar.y - 40, ptBar.x + 300, ptBar.y + 60), &m_frame, 0));
    const CRect rcButton = m_bar.GetButton(0)->GetRect();
    ASSERT_LT(rcButton.bottom, 40);
    CRect rcOnPopup = rcButton;
    rcOnPopup.OffsetRect(0, 40);
    const int nArea = rcButton.Width() * rcButton.Height();
    const COLORREF kFill = RGB(1, 2, 3);
    const CRect rcExclude(0, 0, 10, 10), rcEmpty(5, 5, 5, 5);

    const auto draw = [&](const RECT* pRect)
    {
        kxgui::DibCanvas canvas(300, 100, kFill);
        CDC dc;
        dc.Attach(canvas.Dc());
        CExtToolControlBar::DrawTrackedButtonOnPopup(&m_bar, &dc, &popup, pRect);
        dc.Detach();
        return canvas.Pixels();
    };
    // no tracked button: nothing
    EXPECT_EQ(draw(&rcExclude).CountColor(kFill, CRect(0, 0, 300, 100)), 300 * 100);

    m_bar.SetTrackedButton(0);
    const UINT nStyle = m_bar.GetButtonStyle(0);
    ASSERT_NE(nStyle & TBBS_PRESSED, 0u);
    EXPECT_EQ(draw(&rcEmpty).CountColor(kFill, CRect(0, 0, 300, 100)), 300 * 100) << "an empty rectangle";
    EXPECT_EQ(draw(nullptr).CountColor(kFill, CRect(0, 0, 300, 100)), 300 * 100) << "no rectangle";
    const kxgui::PixelBuffer image = draw(&rcExclude);
    EXPECT_LT(image.CountColor(kFill, rcOnPopup), nArea);
    EXPECT_EQ(image.CountColor(kFill, rcButton), nArea) << "drawn where the bar lies, not at the popup's origin";
    EXPECT_EQ(m_bar.GetButtonStyle(0), nStyle);
    EXPECT_EQ(m_bar.GetButton(0)->IsMenuTracked(), true);
    m_bar.SetTrackedButton(-1);
    popup.DestroyWindow();
}

TEST_F(ExtToolControlBarTest, ColourButtonSendsTheColourInsteadOfACommand)
{
    LoadAndDock();
    auto* pColour = static_cast<CExtBarColorButton*>(m_bar.GetButton(4));
    const CExtCmdIcon* pIcon = g_CmdManager->GetCommandIcon(kProfile, kColour);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_FALSE(pIcon->IsEmpty());
    EXPECT_EQ(pColour->DeliverCommand(), 0);
    EXPECT_EQ(m_frame.m_arrColours, std::vector<COLORREF>{RGB(255, 0, 0)});
    EXPECT_TRUE(m_frame.m_arrCommands.empty());
    EXPECT_EQ(pColour->HelpHitTest(CPoint(0, 0)), static_cast<int>(kColour));
}

TEST_F(ExtToolControlBarTest, ChevronTipAndMenu)
{
    m_frame.m_kind = CTestDockFrame::Kind::PlainFrame;
    LoadAndDock();
    CExtBarContentExpandButton* pChevron = m_bar.GetChevron();
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    EXPECT_EQ(pChevron->ToolHitTest(CPoint(0, 0), &ti), 57345);
    ASSERT_NE(ti.lpszText, LPSTR_TEXTCALLBACKA);
    EXPECT_STREQ(ti.lpszText, "Where are buttons?");
    EXPECT_EQ(ti.uId, 57345u);
    free(ti.lpszText);

    CRect rcBar;
    m_bar.GetClientRect(&rcBar);
    m_bar.SetWindowPos(nullptr, 0, 0, 90, rcBar.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_bar.ArrangeButtons();
    ASSERT_GT(pChevron->GetHiddenButtons().GetSize(), 0);
    kxgui::Click(m_bar.m_hWnd, pChevron->GetRect().CenterPoint());
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(IsPopupTrackingActive());
    CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
    ASSERT_NE(pMenu, nullptr);
    std::string sItems;
    for (int i = 0; i < pMenu->ItemGetCount(); ++i)
        sItems += pMenu->GetItemAt(i).IsSeparator() ? std::string("- ") : std::string(pMenu->ItemGetText(i)) + "|";
    EXPECT_NE(sItems.find("&Show/hide panels"), std::string::npos) << sItems;
    EXPECT_EQ(m_bar.GetMenuTrackingButton(), m_bar.GetButtonsCount() - 1);
    // in columns: the hidden buttons' separators are gone, drop-downs open
    // at the side, commands are the menu's own items; the bars menu ends
    // its own row after the one separator
    using MI = CExtPopupMenuWnd::MENUITEMDATA;
    const int nCount = pMenu->ItemGetCount();
    ASSERT_GE(nCount, 3);
    for (int i = 0; i < nCount - 2; ++i)
    {
        const MI& mi = pMenu->GetItemAt(i);
        EXPECT_FALSE(mi.IsSeparator()) << i;
        EXPECT_TRUE(mi.IsPopup() ? (mi.m_nStateFlags & MI::STATE_SUBMENU_SIDE) != 0 : mi.IsOwnItem()) << i;
    }
    EXPECT_TRUE(pMenu->GetItemAt(0).IsPopup()) << "the open button's menu";
    EXPECT_TRUE(pMenu->GetItemAt(nCount - 2).IsSeparator());
    const BYTE nBarsFlags = pMenu->GetItemAt(nCount - 1).m_nStateFlags;
    EXPECT_EQ(nBarsFlags & (MI::STATE_SUBMENU_SIDE | MI::STATE_TOOL_BUTTON | MI::STATE_WRAP),
              MI::STATE_SUBMENU_SIDE | MI::STATE_TOOL_BUTTON | MI::STATE_WRAP);
}

TEST_F(ExtToolControlBarTest, ContextHelp)
{
    LoadAndDock();
    // outside help mode a drop-down answers -3 and a plain button its id
    EXPECT_EQ(m_bar.GetNcHelpId(Centre(3)), -3);
    EXPECT_EQ(m_bar.GetNcHelpId(Centre(6)), static_cast<int>(kPrint));
    EXPECT_EQ(CExtToolControlBar::ContextHelpLoop(&m_bar), -3);
    // in help mode a loop runs until a command comes; a second one answers
    // -3 at once
    m_frame.m_bHelpMode = TRUE;
    CExtToolControlBar::g_bHelpLoop = true;
    EXPECT_EQ(CExtToolControlBar::ContextHelpLoop(&m_bar), -3);
    CExtToolControlBar::g_bHelpLoop = false;
    m_frame.PostMessage(WM_COMMAND, kHelp);
    EXPECT_EQ(CExtToolControlBar::ContextHelpLoop(&m_bar), static_cast<int>(kHelp));
    m_frame.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(CExtToolControlBar::ContextHelpLoop(&m_bar), 0x1EF06);
    EXPECT_FALSE(CExtToolControlBar::g_bHelpLoop);
    m_frame.m_bHelpMode = FALSE;
}

TEST_F(ExtToolControlBarTest, DoubleClickOnSeparatorFloatsAndToggleDocksBack)
{
    LoadAndDock();
    const std::string sDocked = DumpDockLayout(&m_frame);
    m_bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(Centre(2).x, Centre(2).y));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(m_bar.IsFloating());
    CFrameWnd* pFloating = m_bar.GetParentFrame();
    ASSERT_NE(pFloating, nullptr);
    EXPECT_TRUE(pFloating->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
    // the floating bar's rows show behind the windows on it in the Office
    // 2003 theme; a docked bar's do not
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    m_bar.RequestFrameRecalcLayout();
    kxgui::PumpUntilIdle();
    CWnd control;
    ASSERT_TRUE(
        control.CreateEx(0, AfxRegisterWndClass(0), "control", WS_CHILD | WS_VISIBLE, CRect(2, 2, 12, 12), &m_bar, 1));
    CExtToolControlBar::BarRowsInfo rows;
    ASSERT_TRUE(rows.Collect(control.m_hWnd));
    EXPECT_EQ(rows.m_pBar, &m_bar);
    EXPECT_EQ(rows.m_pFloatingFrame, pFloating);
    ASSERT_EQ(rows.m_arrRowRects.GetSize(), 1);
    EXPECT_EQ(rows.m_arrLastButtons[0], m_bar.GetButtonsCount());
    EXPECT_FALSE(rows.Collect(m_bar.m_hWnd)) << "the bar itself";
    m_bar.ToggleDocking();
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(m_bar.IsFloating());
    EXPECT_EQ(DumpDockLayout(&m_frame), sDocked);
    EXPECT_FALSE(rows.Collect(control.m_hWnd));
    control.DestroyWindow();
}

// A bar of a caller that answers the press itself: it counts the presses it
// sees and hands them on to the tool bar unless told to keep them.
class CPressCountingBar : public CExtToolControlBar
{
public:
    int m_nPresses = 0;
    bool m_bKeepPresses = false;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        ++m_nPresses;
        if (!m_bKeepPresses)
            CExtToolControlBar::OnLButtonDown(nFlags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPressCountingBar, CExtToolControlBar)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(ExtToolControlBarTest, ADerivedBarsMapAnswersThePressBeforeTheBar)
{
    CPressCountingBar bar;
    CreateDocked(bar, "Counting", kIdBar + 1);
    ASSERT_TRUE(bar.IsWindowVisible());
    const CPoint ptBold = bar.GetButton(0)->GetRect().CenterPoint();
    kxgui::Click(bar.m_hWnd, ptBold);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(bar.m_nPresses, 1);
    // handed on once: the tool bar ran the button's command once
    EXPECT_EQ(m_frame.m_arrCommands, std::vector<UINT>{kBold});

    bar.m_bKeepPresses = true;
    kxgui::Click(bar.m_hWnd, ptBold);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(bar.m_nPresses, 2);
    EXPECT_EQ(m_frame.m_arrCommands.size(), 1u) << "a kept press runs no command";
    EXPECT_EQ(bar.GetPressedButton(), -1);
    bar.DestroyWindow();
}

// A bar that asks the docking for rows filling a whole dock row, as the
// menu bar does.
class CMultiRowBar : public CExtToolControlBar
{
protected:
    bool WantsMultiRowDocking() const override { return true; }
};

TEST_F(ExtToolControlBarTest, MultiRowBarWrapsInsteadOfDroppingButtons)
{
    m_frame.SetWindowPos(nullptr, 0, 0, 140, 300, SWP_NOMOVE | SWP_NOZORDER);
    CMultiRowBar bar;
    CreateDocked(bar, "Rows", kIdBar + 3);
    EXPECT_TRUE(bar.IsMultiRowLayout());
    EXPECT_FALSE(m_bar.IsMultiRowLayout()) << "a plain tool bar";
    EXPECT_TRUE(bar.OccupiesWholeRow()) << "wrapped into rows";
    CRect rcClient;
    bar.GetClientRect(&rcClient);
    // every button shows, in more than one row, inside the bar; the chevron
    // stays at the end and offers nothing
    std::set<int> tops;
    for (int i = 0; i + 1 < bar.GetButtonsCount(); ++i)
    {
        const CExtBarButton* pButton = bar.GetButton(i);
        if (pButton->IsSeparator())
            continue;
        EXPECT_TRUE(pButton->IsVisible()) << i;
        EXPECT_LE(pButton->GetRect().right, bar.GetChevron()->GetRect().left) << i;
        tops.insert(pButton->GetRect().top);
    }
    EXPECT_GE(tops.size(), 2u);
    EXPECT_EQ(bar.GetChevron()->GetHiddenButtons().GetSize(), 0);
    EXPECT_GE(rcClient.Height(), 2 * 22);
    bar.DestroyWindow();
}

// A bar that counts its wrap and size steps; it may also wrap nothing.
class CCountingBar : public CExtToolControlBar
{
public:
    int m_nWraps = 0, m_nSizes = 0;
    bool m_bNoWraps = false;
    int WrapToolBar(int nWidth, int nHeight) override
    {
        ++m_nWraps;
        if (!m_bNoWraps)
            return CExtToolControlBar::WrapToolBar(nWidth, nHeight);
        for (int i = 0; i < GetButtonsCount(); ++i)
            GetButton(i)->SetWrapAfter(GetLayoutKind(), false);
        return 1;
    }
    CSize CalcSize(bool bVertical) override
    {
        ++m_nSizes;
        return CExtToolControlBar::CalcSize(bVertical);
    }
};

// The sizing runs every wrap and size through the bar's own steps.
TEST_F(ExtToolControlBarTest, SizingGoesThroughTheBarsWrapAndSizeSteps)
{
    CCountingBar bar;
    CreateDocked(bar, "Counted", kIdBar + 5);
    bar.m_nWraps = bar.m_nSizes = 0;
    bar.CalcFixedLayout(FALSE, TRUE);
    EXPECT_GT(bar.m_nWraps, 0) << "docked";
    EXPECT_GT(bar.m_nSizes, 0) << "docked";

    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    m_frame.FloatControlBar(&bar, CPoint(rcFrame.left + 100, rcFrame.top + 150));
    Layout();
    ASSERT_TRUE(bar.IsFloating());
    bar.m_nWraps = bar.m_nSizes = 0;
    const CSize sizeWrapped = bar.CalcLayout(LM_HORZ, 60);
    EXPECT_GT(bar.m_nWraps, 1) << "floating";
    EXPECT_GT(bar.m_nSizes, 1) << "floating";
    // a bar that wraps nothing stays in one row however narrow it is asked
    bar.m_bNoWraps = true;
    const CSize sizeOneRow = bar.CalcLayout(LM_HORZ, 60);
    EXPECT_LT(sizeOneRow.cy, sizeWrapped.cy);
    EXPECT_GT(sizeOneRow.cx, sizeWrapped.cx);
    bar.DestroyWindow();
}

// Tool bars, menu bars and panels never join a tabbed container, whatever
// the docking style lets a resizable pane do.
TEST_F(ExtToolControlBarTest, BarsNeverJoinATabGroup)
{
    const int nOldStyle = CExtControlBar::g_nDockingStyle;
    CExtControlBar::g_nDockingStyle = 1;
    CExtControlBar pane;
    ASSERT_TRUE(pane.Create("Pane", &m_frame, kIdBar + 6, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    EXPECT_TRUE(pane.CanDockAsTabWith(&pane));
    CExtMenuControlBar menu;
    CExtPanelControlBar panel;
    EXPECT_FALSE(m_bar.CanDockAsTabWith(&pane));
    EXPECT_FALSE(menu.CanDockAsTabWith(&pane));
    EXPECT_FALSE(panel.CanDockAsTabWith(&pane));
    CExtControlBar::g_nDockingStyle = nOldStyle;
    pane.DestroyWindow();
}

TEST_F(ExtToolControlBarTest, BarInADialogOffersItsChevronOnlyForHiddenButtons)
{
    // owned by the frame, whose titled bar a bars menu would list
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Kestrelux dialog bar test", WS_POPUP | WS_VISIBLE,
                              CRect(100, 100, 500, 200), &m_frame, 0));
    m_frame.m_kind = CTestDockFrame::Kind::PlainFrame; // the toolkit builds every bars menu
    ASSERT_TRUE(g_CmdManager->AttachWindowToProfile(kProfile, host.m_hWnd));
    {
        CExtToolControlBar bar;
        ASSERT_TRUE(bar.Create("Dialog tools", &host, kIdBar + 4, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(bar.IsDialogHosted());
        // a dialog places the bar itself: it says how the bar lies
        bar.SetBarStyle(bar.GetBarStyle() | CBRS_ALIGN_TOP);
        ASSERT_TRUE(bar.LoadToolBarResource(128));
        EXPECT_FALSE(bar.IsMultiRowLayout());
        EXPECT_EQ(bar.GetLayoutKind(), 2);
        const CSize size = bar.CalcFixedLayout(FALSE, TRUE);
        bar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
        kxgui::PumpUntilIdle();
        // The theme's frame is drawn around the buttons as for a docked bar.
        CRect rcExpected(0, 0, size.cx, size.cy), rcClient;
        g_PaintManager->AdjustBarClientRect(&bar, &rcExpected);
        bar.GetClientRect(&rcClient);
        EXPECT_EQ(rcClient.Size(), rcExpected.Size());
        EXPECT_EQ(bar.GetChevron()->GetHiddenButtons().GetSize(), 0);
        EXPECT_TRUE(bar.GetChevron()->IsDisabled());
        bar.SetWindowPos(nullptr, 0, 0, 80, size.cy, SWP_NOZORDER);
        kxgui::PumpUntilIdle();
        EXPECT_GT(bar.GetChevron()->GetHiddenButtons().GetSize(), 0);
        EXPECT_FALSE(bar.GetChevron()->IsDisabled());

        // its buttons' menus open by the side its own alignment names
        const DWORD dwLoose = bar.GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
        bar.SetBarStyle(dwLoose | CBRS_ALIGN_LEFT);
        EXPECT_EQ(bar.GetButton(0)->GetTrackAlignment(), 1u);
        bar.SetBarStyle(dwLoose | CBRS_ALIGN_BOTTOM);
        EXPECT_EQ(bar.GetButton(0)->GetTrackAlignment(), 6u);
        EXPECT_EQ(bar.GetChevron()->GetTrackAlignment() & 0x0F, 6u);
        bar.SetBarStyle(dwLoose | CBRS_ALIGN_TOP);
        EXPECT_EQ(bar.GetButton(0)->GetTrackAlignment(), 4u);

        // its chevron menu holds the hidden buttons and no trailing separator
        kxgui::Click(bar.m_hWnd, bar.GetChevron()->GetRect().CenterPoint());
        kxgui::PumpUntilIdle();
        ASSERT_TRUE(IsPopupTrackingActive());
        CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
        ASSERT_NE(pMenu, nullptr);
        ASSERT_GT(pMenu->ItemGetCount(), 0);
        EXPECT_FALSE(pMenu->GetItemAt(pMenu->ItemGetCount() - 1).IsSeparator());
        EXPECT_EQ(pMenu->ItemFindByText("&Show/hide panels"), -1);
        for (int i = 0; i < pMenu->ItemGetCount(); ++i)
            EXPECT_FALSE(pMenu->GetItemAt(i).IsPopup() && pMenu->GetItemAt(i).m_sItemText == "&Show/hide panels") << i;
        CExtToolControlBar::CancelTrackingInAllBars();
        kxgui::PumpUntilIdle();
        bar.DestroyWindow();
    }
    g_CmdManager->DetachWindowFromProfile(host.m_hWnd);
    host.DestroyWindow();
    m_frame.m_kind = CTestDockFrame::Kind::MainFrame;
}

// A bar that a dialog places itself keeps the sizes of its layout as a
// docked bar of the same alignment does, and its minimal extent with them.
TEST_F(ExtToolControlBarTest, BarInADialogKeepsItsLayoutSizeByItsAlignment)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Kestrelux dialog bar test", WS_POPUP | WS_VISIBLE,
                              CRect(100, 100, 500, 300), &m_frame, 0));
    ASSERT_TRUE(g_CmdManager->AttachWindowToProfile(kProfile, host.m_hWnd));
    for (const DWORD dwAlign : {DWORD(CBRS_ALIGN_TOP), DWORD(CBRS_ALIGN_LEFT)})
    {
        const bool bHorz = dwAlign == CBRS_ALIGN_TOP;
        CExtToolControlBar bar;
        ASSERT_TRUE(bar.Create("Dialog tools", &host, kIdBar + 6, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(bar.IsDialogHosted());
        bar.SetBarStyle((bar.GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | dwAlign);
        ASSERT_TRUE(bar.LoadToolBarResource(128));
        const CSize size = bar.CalcFixedLayout(FALSE, bHorz);
        // Kept before what a bar without dock site adds: 4 pixels across the
        // bar, and along it the ends that the theme's frame takes.
        CRect rcFrame(0, 0, 100, 100);
        g_PaintManager->AdjustBarClientRect(&bar, &rcFrame);
        if (bHorz)
        {
            EXPECT_NE(bar.m_sizeDockedH, CSize(200, 150));
            EXPECT_EQ(bar.GetMinimalWidth(), bar.m_sizeDockedH.cy);
            EXPECT_EQ(size, bar.m_sizeDockedH + CSize(100 - rcFrame.Width(), 4));
        }
        else
        {
            EXPECT_NE(bar.m_sizeDockedV, CSize(150, 200));
            EXPECT_EQ(bar.GetMinimalHeight(), bar.m_sizeDockedV.cx);
            EXPECT_EQ(size, bar.m_sizeDockedV + CSize(4, 100 - rcFrame.Height()));
        }
        bar.DestroyWindow();
    }
    g_CmdManager->DetachWindowFromProfile(host.m_hWnd);
    host.DestroyWindow();
}

// Three bars in one frame: docked at the top with a checked, a disabled, a
// hovered and a drop-down button, the colour button and the chevron; docked
// at the left; and floating.
class ExtToolControlBarGallery : public ExtToolControlBarTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ExtToolControlBarGallery, Screenshot)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(GetParam())));
    LoadAndDock();
    CExtToolControlBar vert, floating;
    for (CExtToolControlBar* p : {&vert, &floating})
    {
        ASSERT_TRUE(p->Create("Tools", &m_frame, kIdBar + (p == &vert ? 1 : 2),
                              WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
        p->SetOwner(&m_frame);
        p->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(p->LoadToolBarResource(128));
    }
    // the other bars' loading gave the colour command its bitmap icon back
    static_cast<CExtBarColorButton*>(m_bar.GetButton(4))->RefreshColorIcon();
    m_frame.DockControlBar(&vert, AFX_IDW_DOCKBAR_LEFT);
    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    m_frame.FloatControlBar(&floating, CPoint(rcFrame.left + 200, rcFrame.top + 200));
    m_frame.m_states[kBold].nCheck = 1;
    m_frame.m_states[kPrint].bEnabled = false;
    IdleUpdate();
    Layout();
    // narrow enough for the chevron to take the help button
    CRect rcBar;
    m_bar.GetWindowRect(&rcBar);
    m_bar.SetWindowPos(nullptr, 0, 0, rcBar.Width() - 20, rcBar.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_bar.ArrangeButtons();
    m_bar.UpdateHover(Centre(1));
    m_bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxgui::PumpUntilIdle();
    EXPECT_GT(m_bar.GetChevron()->GetHiddenButtons().GetSize(), 0);
    EXPECT_TRUE(floating.IsFloating());
    EXPECT_TRUE(vert.IsDockedVertically());

    const std::string sTheme = ExtTestThemeName(GetParam());
    const kxgui::PixelBuffer docked = kxgui::CaptureScreen(m_frame.m_hWnd);
    ASSERT_FALSE(docked.IsEmpty());
    EXPECT_FALSE(kxgui::SaveArtifact(docked, "tool-bar-docked-" + sTheme + ".png").empty());
    CFrameWnd* pFloating = floating.GetParentFrame();
    ASSERT_NE(pFloating, nullptr);
    pFloating->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer floated = kxgui::CaptureScreen(pFloating->m_hWnd, false);
    ASSERT_FALSE(floated.IsEmpty());
    EXPECT_FALSE(kxgui::SaveArtifact(floated, "tool-bar-floating-" + sTheme + ".png").empty());
    // the bold button's icon (a red frame) is painted
    CRect rcBold = m_bar.GetButton(0)->GetRect();
    m_bar.MapWindowPoints(&m_frame, &rcBold);
    EXPECT_GT(docked.CountColor(RGB(200, 0, 0), rcBold), 20);
    m_bar.UpdateHover(CPoint(-1, -1));
}

INSTANTIATE_TEST_SUITE_P(Themes, ExtToolControlBarGallery, ::testing::Range(0, kExtTestThemeCount),
                         [](const ::testing::TestParamInfo<int>& info) { return ExtTestThemeName(info.param); });

} // namespace
