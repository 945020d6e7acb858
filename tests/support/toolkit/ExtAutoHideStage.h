// A docking frame with auto-hide strips and four panes, each with a child
// window for the slider to borrow, for the auto-hide tests.
#pragma once

#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestPump.h"

#include <gtest/gtest.h>

#include <functional>

class CAutoHidePane : public CExtControlBar
{
public:
    template <class TButton>
    TButton* Button()
    {
        for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
            if (dynamic_cast<TButton*>(m_arrNcButtons[i]) != nullptr)
                return static_cast<TButton*>(m_arrNcButtons[i]);
        return nullptr;
    }
    CWnd m_child;
};

class ExtAutoHideStage : public ::testing::Test
{
protected:
    static constexpr UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 110;
    static constexpr int kPaneCount = 6;

    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 900, 650)));
        m_app.m_pMainWnd = &m_frame;
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        ASSERT_TRUE(CExtControlBar::InstallAutoHideAreas(&m_frame));
        ASSERT_TRUE(g_CmdManager->SetupProfile("auto-hide-test", m_frame.m_hWnd));
        static const char* const kNames[kPaneCount] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
        for (int i = 0; i < kPaneCount; ++i)
        {
            CAutoHidePane& pane = m_panes[i];
            ASSERT_TRUE(pane.Create(kNames[i], &m_frame, kIdPane + i, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
            pane.EnableDocking(CBRS_ALIGN_ANY);
            pane.m_sizeDockedH = CSize(300, 150);
            pane.m_sizeDockedV = CSize(180, 300);
            ASSERT_TRUE(pane.m_child.CreateEx(0, AfxRegisterWndClass(0), "content", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                              CRect(0, 0, 10, 10), &pane, 1));
        }
    }
    void TearDown() override
    {
        CloseActivePopupTree();
        g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
        // Not the main window when it goes: that would end the application
        // and leave a quit message for the tests that follow.
        m_app.m_pMainWnd = nullptr;
        if (m_frame.GetSafeHwnd() != nullptr)
            m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }

    CExtDockBar* Outer(UINT nSide) { return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide)); }
    CExtDockBar* Circle(UINT nSide) { return Outer(nSide)->GetCircleDockBar(1); }
    CExtDynAutoHideArea* Area(UINT nSide) { return Outer(nSide)->GetAutoHideArea(); }
    CExtDynAutoHideSlider* Slider() { return Area(AFX_IDW_DOCKBAR_TOP)->GetSlider(); }
    void Dock(int nPane, UINT nSide) { Circle(nSide)->DockControlBar(&m_panes[nPane], nullptr); }
    void Layout()
    {
        m_frame.RecalcLayout();
        Pump();
    }
    void Pump() { PumpAppUntilIdle(m_app); }
    // Polls generously: timers decide when the slider comes and goes.
    bool PumpUntil(const std::function<bool()>& done) { return PumpAppUntil(m_app, done, 4000); }
    static CRect WindowRect(const CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc;
    }
    // The frame client point at the middle of a strip's tab.
    CPoint TabPoint(CExtDynAutoHideArea* pArea, int nIndex)
    {
        CRect rc;
        pArea->GetClientRect(&rc);
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (pArea->HitTest(CPoint(x, y)) == nIndex)
                {
                    // Well inside the tab, away from its edges.
                    CPoint pt(x + (pArea->IsHorizontal() ? 6 : 0), y + (pArea->IsHorizontal() ? 0 : 6));
                    pArea->ClientToScreen(&pt);
                    m_frame.ScreenToClient(&pt);
                    return pt;
                }
        return CPoint(-1, -1);
    }
    void MoveMouse(CPoint ptFrameClient)
    {
        kxgui::InputScript input;
        input.MoveTo(m_frame.m_hWnd, ptFrameClient);
        input.Send();
    }
    // Sends the input and pumps until it has done its work: the input may
    // reach the queue only after the queue has gone quiet once.
    bool SendUntil(kxgui::InputScript& input, const std::function<bool()>& done)
    {
        input.Send();
        return PumpUntil(done);
    }
    bool ClickButton(CExtBarNcAreaButton* pButton, const std::function<bool()>& done)
    {
        CPoint pt = WindowRect(pButton->GetBar()).TopLeft() + pButton->m_rc.CenterPoint();
        m_frame.ScreenToClient(&pt);
        // Arriving from elsewhere: a button only takes a press it hovers.
        kxgui::InputScript input;
        input.MoveTo(m_frame.m_hWnd, pt + CSize(0, 60)).MoveTo(m_frame.m_hWnd, pt).ButtonDown().ButtonUp();
        return SendUntil(input, done);
    }
    bool IsShownInSlider(const CExtControlBar* pPane)
    {
        CExtDynAutoHideSlider* pSlider = Slider();
        return pSlider->IsShowingBar() && pSlider->GetShownBar() == pPane && pSlider->IsWindowVisible();
    }

    CWinApp m_app{"Kestrelux"};
    CTestDockFrame m_frame{CTestDockFrame::Kind::PlainFrame};
    CAutoHidePane m_panes[kPaneCount];
};
