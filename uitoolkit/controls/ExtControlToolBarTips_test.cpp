// Controls sitting on a tool bar: the push button, the edit and the combo
// box's edit part show the tool bar's tip for their command in their own
// tooltip when the mouse comes over them, and the framework shows no second
// tip of its own.
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestPump.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/controls/ExtButton.h"
#include "uitoolkit/controls/ExtComboBox.h"
#include "uitoolkit/controls/ExtEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace control_tool_bar_tips_test
{

const UINT kIdBar = AFX_IDW_CONTROLBAR_FIRST + 44;
const UINT kGo = 0x7481, kFind = 0x7482, kZoom = 0x7483;
const char* const kProfile = "tool-bar-control-tips-test";

// The text of a control's own tooltip (its one tool), empty when it has none.
std::string OwnTipText(const CToolTipCtrl& tip, HWND hCtrl)
{
    if (tip.GetSafeHwnd() == nullptr)
        return std::string();
    char szText[256] = {};
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = hCtrl;
    ti.uId = 1;
    ti.lpszText = szText;
    ::SendMessageA(tip.GetSafeHwnd(), TTM_GETTEXTA, sizeof(szText), reinterpret_cast<LPARAM>(&ti));
    return szText;
}

class ExtControlToolBarTips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bSharedTips = CExtControlBar::g_bUseSharedTipWnd;
        // the framework's tip path: the bar answers its hit test with text
        CExtControlBar::g_bUseSharedTipWnd = false;
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 640, 300), "Kestrelux control tips test"));
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_frame.m_hWnd));
        const struct
        {
            UINT nId;
            const char* pszTip;
        } commands[] = {{kGo, "Go to the place"}, {kFind, "Find the text"}, {kZoom, "Zoom to a size"}};
        for (const auto& c : commands)
        {
            CExtCmdItem* pCmd = g_CmdManager->NewCommand(kProfile, c.nId);
            ASSERT_NE(pCmd, nullptr);
            pCmd->m_sTipTool = c.pszTip;
        }
        ASSERT_TRUE(m_bar.Create("Controls", &m_frame, kIdBar, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        m_bar.SetOwner(&m_frame);
        m_bar.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(m_button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 22), &m_bar, kGo));
        ASSERT_TRUE(m_edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                    CRect(0, 0, 120, 22), &m_bar, kFind));
        ASSERT_TRUE(m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 100, 200), &m_bar, kZoom));
        CWnd* ctrls[] = {&m_button, &m_edit, &m_combo};
        const UINT ids[] = {kGo, kFind, kZoom};
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(m_bar.InsertButton(-1, ids[i], false));
            m_bar.GetButton(i)->SetEmbeddedCtrl(ctrls[i], true);
        }
        m_frame.DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
        m_frame.RecalcLayout();
        kxgui::Activate(m_frame.m_hWnd);
        PumpAppUntilIdle(m_app);
    }
    void TearDown() override
    {
        for (int i = 0; i < m_bar.GetButtonsCount(); ++i)
            m_bar.GetButton(i)->SetEmbeddedCtrl(nullptr, true);
        m_app.m_pMainWnd = nullptr;
        m_frame.DestroyWindow();
        g_CmdManager->ResetProfile(kProfile);
        CExtControlBar::g_bUseSharedTipWnd = m_bSharedTips;
        kxgui::PumpUntilIdle();
    }
    // Brings the mouse from the frame's client area over the window and
    // waits until the window's own tooltip holds the text; the moves reach
    // the queue unpumped, so the application's loop pre-translates them.
    bool HoverUntilTip(CWnd& wnd, const CToolTipCtrl& tip, const std::string& sText)
    {
        CRect rc;
        wnd.GetClientRect(&rc);
        kxgui::InputScript input;
        input.MoveTo(wnd.m_hWnd, CPoint(rc.CenterPoint().x, rc.bottom + 120)).MoveTo(wnd.m_hWnd, rc.CenterPoint());
        input.Send();
        return PumpAppUntil(
            m_app, [&] { return OwnTipText(tip, wnd.m_hWnd) == sText; }, 3000);
    }

    CWinApp m_app{"Kestrelux"};
    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CExtToolControlBar m_bar;
    CExtButton m_button;
    CExtEdit m_edit;
    CExtComboBox m_combo;
    bool m_bSharedTips = true;
};

TEST_F(ExtControlToolBarTips, EachControlShowsTheBarsTipForItsCommand)
{
    ASSERT_NE(m_combo.m_wndEditHook.GetSafeHwnd(), nullptr) << "the drop-down combo's edit part";
    EXPECT_TRUE(HoverUntilTip(m_button, m_button.m_wndToolTip, "Go to the place")) << "the push button's tip";
    EXPECT_TRUE(HoverUntilTip(m_edit, m_edit.m_wndToolTip, "Find the text")) << "the edit's tip";
    EXPECT_TRUE(HoverUntilTip(m_combo.m_wndEditHook, m_combo.m_wndEditHook.m_wndToolTip, "Zoom to a size"))
        << "the combo box's edit part's tip";

    // the framework gets no tool of its own from them
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    EXPECT_EQ(static_cast<CWnd&>(m_button).OnToolHitTest(CPoint(5, 5), &ti), -1);
    EXPECT_EQ(static_cast<CWnd&>(m_edit).OnToolHitTest(CPoint(5, 5), &ti), -1);
    EXPECT_EQ(static_cast<CWnd&>(m_combo).OnToolHitTest(CPoint(5, 5), &ti), -1);
}

} // namespace
