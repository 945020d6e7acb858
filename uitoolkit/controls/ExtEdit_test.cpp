// Edits: the edit commands and their command-UI states, the themed colours
// of the control-colour answer, and the hover polling of the framed edit.
#include "uitoolkit/controls/ExtEdit.h"

#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/support/ControlStage.h"
#include "tests/support/PopupStage.h"
#include "tests/support/toolkit/ExtTimerTakingControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace edit_test
{

using Rules = CExtEditRules;

class ExtEditTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager)); }
    void TearDown() override { g_PaintManager.InstallPaintManager(nullptr); }

    // 1 enabled, 0 disabled
    int UpdateState(CExtEditBase& edit, UINT nID)
    {
        kxtest::RecordingCmdUI ui;
        ui.m_nID = nID;
        EXPECT_TRUE(edit.OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        return ui.nEnabled;
    }

    kxtest::ControlStage m_stage{300, 120, "Edits"};
};

TEST_F(ExtEditTest, ReadOnlyDisablesChangingCommands)
{
    CExtEditBase edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &m_stage.Parent(), 101));
    edit.SetWindowText("hello world");
    edit.SetSel(0, 0);
    edit.ReplaceSel("x", TRUE); // something to undo
    ASSERT_TRUE(kxtest::SetClipboardText(edit.GetSafeHwnd(), "abc"));

    edit.SetSel(1, 4);
    for (UINT nID :
         {Rules::CmdUndo, Rules::CmdCut, Rules::CmdCopy, Rules::CmdPaste, Rules::CmdClear, Rules::CmdSelectAll})
        EXPECT_EQ(1, UpdateState(edit, nID)) << nID;

    edit.SetReadOnly(TRUE);
    for (UINT nID : {Rules::CmdUndo, Rules::CmdCut, Rules::CmdPaste, Rules::CmdClear})
        EXPECT_EQ(0, UpdateState(edit, nID)) << nID;
    EXPECT_EQ(1, UpdateState(edit, Rules::CmdCopy));
    edit.SetSel(3, 3);
    EXPECT_EQ(0, UpdateState(edit, Rules::CmdCopy));

    // other ids go on to the framework, which has no handler here
    kxtest::RecordingCmdUI other;
    EXPECT_FALSE(edit.OnCmdMsg(57600, CN_UPDATE_COMMAND_UI, &other, nullptr));
    EXPECT_EQ(-1, other.nEnabled);
    edit.m_bHandleEditCommands = 0;
    kxtest::RecordingCmdUI off;
    EXPECT_FALSE(edit.OnCmdMsg(Rules::CmdCopy, CN_UPDATE_COMMAND_UI, &off, nullptr));
    EXPECT_EQ(-1, off.nEnabled);
}

TEST_F(ExtEditTest, SelectAllFollowsTheSelection)
{
    CExtEditBase edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &m_stage.Parent(), 101));
    EXPECT_EQ(0, UpdateState(edit, Rules::CmdSelectAll)); // empty text
    edit.SetWindowText("abcdef");
    edit.SetSel(2, 4);
    EXPECT_EQ(1, UpdateState(edit, Rules::CmdSelectAll));
    EXPECT_TRUE(edit.OnCmdMsg(Rules::CmdSelectAll, CN_COMMAND, nullptr, nullptr));
    int nStart = -1, nEnd = -1;
    edit.GetSel(nStart, nEnd);
    EXPECT_EQ(0, nStart);
    EXPECT_EQ(6, nEnd);
    EXPECT_EQ(0, UpdateState(edit, Rules::CmdSelectAll)); // already wholly selected

    // asking who handles a command carries nothing out
    edit.SetSel(1, 2);
    AFX_CMDHANDLERINFO info = {};
    EXPECT_TRUE(edit.OnCmdMsg(Rules::CmdClear, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(&edit, info.pTarget);
    CString sText;
    edit.GetWindowText(sText);
    EXPECT_STREQ("abcdef", sText);
    EXPECT_TRUE(edit.OnCmdMsg(Rules::CmdClear, CN_COMMAND, nullptr, nullptr));
    edit.GetWindowText(sText);
    EXPECT_STREQ("acdef", sText);
}

TEST_F(ExtEditTest, ColoursFollowTheThemeAndReadOnly)
{
    CExtEditBase edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &m_stage.Parent(), 101));
    HDC hDC = ::GetDC(edit.GetSafeHwnd());
    auto answer = [&](UINT nMsg)
    {
        return reinterpret_cast<HBRUSH>(
            m_stage.Parent().SendMessage(nMsg, reinterpret_cast<WPARAM>(hDC), reinterpret_cast<LPARAM>(edit.m_hWnd)));
    };
    ASSERT_NE(nullptr, answer(WM_CTLCOLOREDIT));
    EXPECT_EQ(g_PaintManager->GetColor(COLOR_WINDOW), ::GetBkColor(hDC));
    EXPECT_EQ(g_PaintManager->GetColor(COLOR_WINDOWTEXT), ::GetTextColor(hDC));
    edit.SetReadOnly(TRUE);
    answer(WM_CTLCOLORSTATIC);
    EXPECT_EQ(g_PaintManager->GetColor(COLOR_BTNFACE), ::GetBkColor(hDC));
    EXPECT_EQ(g_PaintManager->GetColor(COLOR_BTNFACE), edit.m_clrBackBrush);
    edit.EnableWindow(FALSE);
    edit.m_clrBack = RGB(1, 2, 3);
    answer(WM_CTLCOLORSTATIC);
    EXPECT_EQ(RGB(1, 2, 3), ::GetBkColor(hDC));
    EXPECT_EQ(g_PaintManager->GetColor(COLOR_GRAYTEXT), ::GetTextColor(hDC));
    LOGBRUSH lb = {};
    ::GetObjectA(edit.m_brushBack.GetSafeHandle(), sizeof(lb), &lb);
    EXPECT_EQ(RGB(1, 2, 3), lb.lbColor);
    ::ReleaseDC(edit.GetSafeHwnd(), hDC);
}

// What the tracked menu showed, read from inside the menu's own loop once
// it is shown, which then closes it.
struct ShownMenu
{
    CRect rcWindow;
    std::vector<UINT> ids;
};

TEST_F(ExtEditTest, KeyboardContextMenuOpensAtTheCentre)
{
    ASSERT_TRUE(g_CmdManager->SetupProfile("edit-menu", m_stage.Parent().GetSafeHwnd()));
    CExtEditBase edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &m_stage.Parent(), 101));
    edit.SetWindowText("abc");
    kxgui::Activate(m_stage.Host());
    ShownMenu shown;
    {
        kxgui::LoopSteps steps([] { CloseActivePopupTree(); });
        steps
            .When("the context menu shown", kxtest::IsMenuShown,
                  [&shown]
                  {
                      CExtPopupMenuWnd* pTop = CExtPopupMenuTracker::Instance().GetTopPopup();
                      pTop->GetWindowRect(&shown.rcWindow);
                      for (int i = 0; i < pTop->ItemGetCount(); ++i)
                          shown.ids.push_back(pTop->GetItemAt(i).GetCmdID());
                      CloseActivePopupTree();
                  })
            .EndsWhen("the context menu to close", [] { return !IsPopupTrackingActive(); });
        edit.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit.GetSafeHwnd()), MAKELPARAM(-1, -1));
        EXPECT_FALSE(steps.TimedOut());
    }
    m_stage.Pump();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ((std::vector<UINT>{Rules::CmdUndo, 0, Rules::CmdCut, Rules::CmdCopy, Rules::CmdPaste, Rules::CmdClear, 0,
                                 Rules::CmdSelectAll}),
              shown.ids);
    CRect rcClient;
    edit.GetClientRect(&rcClient);
    edit.ClientToScreen(&rcClient);
    EXPECT_EQ(rcClient.CenterPoint().x, shown.rcWindow.left);
    // no string resources for these ids: the built-in captions
    CExtCmdItem* pCut = g_CmdManager->FindCommand("edit-menu", Rules::CmdCut);
    ASSERT_NE(nullptr, pCut);
    EXPECT_STREQ("Cu&t", pCut->m_sMenuText);
    EXPECT_TRUE(pCut->IsBasicCommand());
    g_CmdManager->DetachWindowFromProfile(m_stage.Parent().GetSafeHwnd(), true);
}

class CCountingEdit : public CExtEdit
{
public:
    int nFrameRedraws = 0;
    void RedrawFrame() override
    {
        ++nFrameRedraws;
        CExtEdit::RedrawFrame();
    }
};

TEST_F(ExtEditTest, HoverEndsOnceTheCursorLeaves)
{
    CCountingEdit edit;
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "text", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34),
                              &m_stage.Parent(), 101));
    kxgui::Activate(m_stage.Host());
    m_stage.Pump();
    kxgui::MoveMouseTo(CPoint(0, 0));
    CRect rc;
    edit.GetWindowRect(&rc);
    kxgui::MoveMouseTo(rc.CenterPoint());
    ASSERT_TRUE(m_stage.PumpUntil([&] { return (edit.m_bHover & 1) != 0; }));
    const int nRedraws = edit.nFrameRedraws;
    kxgui::MoveMouseTo(CPoint(rc.right + 40, rc.bottom + 40));
    ASSERT_TRUE(m_stage.PumpUntil([&] { return (edit.m_bHover & 1) == 0; }));
    EXPECT_EQ(nRedraws + 1, edit.nFrameRedraws);
}

typedef CExtTimerTakingControl<CExtEdit> CTimerEdit;

TEST_F(ExtEditTest, DerivedTimerHandlerDecidesOnTheHoverTimer)
{
    for (const bool bKeep : {false, true})
    {
        CTimerEdit edit;
        edit.m_nHoverTimerToKeep = bKeep ? CExtEdit::kHoverTimerID : 0;
        ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "text", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34),
                                  &m_stage.Parent(), 101));
        kxgui::Activate(m_stage.Host());
        m_stage.Pump();
        edit.SetTimer(CTimerEdit::kOwnTimerID, 10, nullptr);
        ASSERT_TRUE(m_stage.PumpUntil([&] { return edit.m_seen.count(CTimerEdit::kOwnTimerID) != 0; }))
            << "the edit's own timer";
        kxgui::MoveMouseTo(CPoint(0, 0));
        CRect rc;
        edit.GetWindowRect(&rc);
        kxgui::MoveMouseTo(rc.CenterPoint());
        ASSERT_TRUE(m_stage.PumpUntil([&] { return edit.m_seen.count(CExtEdit::kHoverTimerID) != 0; }))
            << "the hover timer in the derived handler, keep " << bKeep;
        if (bKeep)
        {
            EXPECT_EQ(0, edit.m_bHover & 1);
            edit.KillTimer(CExtEdit::kHoverTimerID);
            continue;
        }
        ASSERT_TRUE(m_stage.PumpUntil([&] { return (edit.m_bHover & 1) != 0; })) << "hover over the edit";
        kxgui::MoveMouseTo(CPoint(rc.right + 40, rc.bottom + 40));
        ASSERT_TRUE(m_stage.PumpUntil([&] { return (edit.m_bHover & 1) == 0; })) << "hover to end off the edit";
    }
}

// An edit whose own context-menu handler runs before the themed menu's.
class CMenuEdit : public CExtEdit
{
public:
    int nOwnHandlerCalls = 0;
    bool bMenuShownBefore = true;

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point)
    {
        ++nOwnHandlerCalls;
        bMenuShownBefore = IsPopupTrackingActive();
        CExtEdit::OnContextMenu(pWnd, point);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuEdit, CExtEdit)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

TEST_F(ExtEditTest, DerivedContextMenuHandlerComesBeforeTheThemedMenu)
{
    ASSERT_TRUE(g_CmdManager->SetupProfile("edit-menu", m_stage.Parent().GetSafeHwnd()));
    CMenuEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &m_stage.Parent(), 101));
    kxgui::Activate(m_stage.Host());
    bool bShown = false;
    {
        kxgui::LoopSteps steps([] { CloseActivePopupTree(); });
        steps
            .When("the context menu shown", kxtest::IsMenuShown,
                  [&bShown]
                  {
                      bShown = true;
                      CloseActivePopupTree();
                  })
            .EndsWhen("the context menu to close", [] { return !IsPopupTrackingActive(); });
        edit.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit.GetSafeHwnd()), MAKELPARAM(-1, -1));
        EXPECT_FALSE(steps.TimedOut());
    }
    m_stage.Pump();
    EXPECT_EQ(1, edit.nOwnHandlerCalls);
    EXPECT_FALSE(edit.bMenuShownBefore);
    // the base's handler, called from the derived one, shows the menu
    EXPECT_TRUE(bShown);
    g_CmdManager->DetachWindowFromProfile(m_stage.Parent().GetSafeHwnd(), true);
}

TEST_F(ExtEditTest, CornerBetweenBothScrollBarsIsPainted)
{
    CExtEdit edit;
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "line\r\nline",
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_HSCROLL | WS_VSCROLL, CRect(10, 10, 200, 100),
                              &m_stage.Parent(), 101));
    kxgui::Activate(m_stage.Host());
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    m_stage.Pump();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(edit.GetSafeHwnd(), false);
    ASSERT_FALSE(shot.IsEmpty());
    const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
    // the square ends 4 pixels before the window's right and bottom edges
    EXPECT_EQ(g_PaintManager->GetColor(COLOR_WINDOW), shot.At(shot.width - 4 - cx / 2, shot.height - 4 - cy / 2));
    // the scroll bars themselves are the platform's
    EXPECT_NE(g_PaintManager->GetColor(COLOR_WINDOW), shot.At(shot.width - 4 - cx / 2, shot.height / 2));
}

} // namespace
