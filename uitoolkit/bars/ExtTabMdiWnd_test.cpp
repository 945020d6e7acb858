// The MDI tab strip of a frame with four children, driven with real clicks:
// a click on a tab activates its child, and the selected tab follows the
// active child however it was activated; and the strip passes the system's
// notifications on for a frame without a status bar or dock bars, when it
// says it does.
#include "uitoolkit/bars/ExtTabMdiWnd.h"

#include "framework/win/MdiFrameWnd.h"
#include "framework/win/OleDocument.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/toolkit/ExtTestPump.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <new>
#include <vector>

namespace tab_mdi_wnd_test
{

// A strip that can refuse to relay the system's notifications, and counts
// the releases of the left button over its part buttons.
class CRelayStrip : public CExtTabMdiWnd
{
public:
    bool m_bRefuseRelay = false;
    int m_nPartReleases = 0;
    bool IsSysNotifyRelay() const override { return !m_bRefuseRelay && CExtTabMdiWnd::IsSysNotifyRelay(); }
    bool OnButtonClick(int nCode, bool bPressed, int nButton, UINT nFlags) override
    {
        const bool bResult = CExtTabMdiWnd::OnButtonClick(nCode, bPressed, nButton, nFlags);
        if (!bPressed && nButton == 1)
            ++m_nPartReleases;
        return bResult;
    }
};

// A child that notes the system commands it gets, with the point of the
// last; help mode is not entered.
class CRecordingChild : public CMDIChildWnd
{
public:
    std::vector<UINT> m_arrSysCommands;
    CPoint m_ptSysCommand{0, 0};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOMMAND)
        {
            m_arrSysCommands.push_back(static_cast<UINT>(wParam & 0xFFF0));
            m_ptSysCommand = CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            if ((wParam & 0xFFF0) == SC_CONTEXTHELP)
                return 0;
        }
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};

// The view a frame shows while it previews printing; only its kind counts.
class CTestPreviewView : public CPreviewView
{
public:
    CTestPreviewView() = default;
};

class CStripFrame : public CMDIFrameWnd
{
public:
    CRelayStrip m_tabs;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWnd::OnCreate(lpcs) == -1 ||
            !m_tabs.Create(this, CRect(0, 0, 0, 0), 0x7E01, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                           CExtTabWnd::OrientationBottom))
            return -1;
        return 0;
    }
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStripFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class ExtTabMdiWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_frame.Create(nullptr, "Kestrelux MDI tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 660, 460)));
        m_app.m_pMainWnd = &m_frame;
        for (CRecordingChild*& pChild : m_children)
        {
            pChild = new CRecordingChild;
            const std::string sTitle = "Project " + std::to_string(&pChild - m_children + 1);
            ASSERT_TRUE(pChild->Create(nullptr, sTitle.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                       CFrameWnd::rectDefault, &m_frame));
            pChild->ShowWindow(SW_SHOW);
            m_frame.MDIActivate(pChild);
        }
        m_frame.MDIMaximize(m_children[3]);
        kxgui::Activate(m_frame.m_hWnd);
        ASSERT_TRUE(
            PumpUntil([this] { return m_frame.m_tabs.GetItemCount() == 4 && m_frame.m_tabs.IsWindowVisible(); }))
            << "the strip with a tab per child";
        m_frame.RecalcLayout();
        Pump();
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    void Pump() { PumpAppUntilIdle(m_app); }
    bool PumpUntil(const std::function<bool()>& done) { return PumpAppUntil(m_app, done); }
    // The child whose tab is selected.
    HWND SelectedChild() const
    {
        const CExtTabWnd::TAB_ITEM_INFO* pItem = m_frame.m_tabs.GetSelectedItem();
        return pItem != nullptr ? reinterpret_cast<HWND>(pItem->m_lParam) : nullptr;
    }
    HWND ActiveChild() const { return m_frame.MDIGetActive()->GetSafeHwnd(); }
    // A point inside the tab of a child, in the strip's client coordinates.
    CPoint TabPoint(const CMDIChildWnd* pChild)
    {
        CExtTabMdiWnd& tabs = m_frame.m_tabs;
        const int nIndex = tabs.FindItemByHwnd(pChild->m_hWnd);
        CRect rc(tabs.GetItem(nIndex)->m_rc);
        rc.OffsetRect(CRect(tabs.GetItemsArea()).left - tabs.GetScrollPosition(), 0);
        return rc.CenterPoint();
    }

    CWinApp m_app{"Kestrelux"};
    CStripFrame m_frame;
    CRecordingChild* m_children[4] = {};
};

TEST_F(ExtTabMdiWndTest, ClickOnATabActivatesItsChild)
{
    ASSERT_EQ(ActiveChild(), m_children[3]->m_hWnd);
    for (int n : {1, 0, 2, 3})
    {
        const CPoint pt = TabPoint(m_children[n]);
        ASSERT_EQ(m_frame.m_tabs.HitTest(pt), m_frame.m_tabs.FindItemByHwnd(m_children[n]->m_hWnd)) << n;
        kxgui::Click(m_frame.m_tabs.m_hWnd, pt);
        EXPECT_TRUE(PumpUntil([&] { return ActiveChild() == m_children[n]->m_hWnd; }))
            << "child " << n << " active after a click on its tab";
        EXPECT_EQ(SelectedChild(), m_children[n]->m_hWnd) << n;
    }
}

TEST_F(ExtTabMdiWndTest, SelectedTabFollowsTheActiveChild)
{
    CWnd* pClient = CWnd::FromHandle(m_frame.m_hWndMDIClient);
    const struct
    {
        const char* pszHow;
        std::function<void()> activate;
    } cases[] = {
        {"the Window menu's activation", [&] { m_frame.MDIActivate(m_children[1]); }},
        {"the next window", [&] { pClient->SendMessage(WM_MDINEXT, 0, 0); }},
        {"the previous window", [&] { pClient->SendMessage(WM_MDINEXT, 0, 1); }},
    };
    for (const auto& c : cases)
    {
        c.activate();
        const HWND hWndActive = ActiveChild();
        EXPECT_TRUE(PumpUntil([&] { return SelectedChild() == hWndActive; }))
            << c.pszHow << ": the tab of the active child selected";
    }
}

TEST_F(ExtTabMdiWndTest, APrintPreviewHidesTheStripAndGivesItsRoomToTheClient)
{
    CExtTabMdiWnd& tabs = m_frame.m_tabs;
    CRect rcStrip, rcClient, rcFrameClient;
    tabs.GetWindowRect(&rcStrip);
    ::GetWindowRect(m_frame.m_hWndMDIClient, &rcClient);
    m_frame.GetClientRect(&rcFrameClient);
    m_frame.ClientToScreen(&rcFrameClient);
    ASSERT_EQ(rcClient.bottom, rcStrip.top) << "the strip below the client";

    CTestPreviewView preview;
    m_frame.SetActiveView(&preview, FALSE);
    m_frame.RecalcLayout();
    Pump();
    EXPECT_FALSE(tabs.IsWindowVisible());
    EXPECT_EQ(tabs.GetFirstVisibleIndex(), -1);
    EXPECT_EQ(tabs.GetLastVisibleIndex(), -1);
    CRect rcPreviewClient;
    ::GetWindowRect(m_frame.m_hWndMDIClient, &rcPreviewClient);
    EXPECT_EQ(rcPreviewClient.bottom, rcFrameClient.bottom) << "the client takes the strip's room";
    EXPECT_EQ(tabs.GetItemCount(), 4) << "the tabs stay";

    m_frame.SetActiveView(nullptr, FALSE);
    m_frame.RecalcLayout();
    Pump();
    EXPECT_TRUE(tabs.IsWindowVisible());
    CRect rcAfter;
    ::GetWindowRect(m_frame.m_hWndMDIClient, &rcAfter);
    EXPECT_EQ(rcAfter, rcClient);
}

TEST_F(ExtTabMdiWndTest, HelpAndCloseActOnlyWhileEnabled)
{
    CRelayStrip& tabs = m_frame.m_tabs;
    tabs.ModifyTabWndStyle(0, CExtTabWnd::StyleHelp | CExtTabWnd::StyleClose, true);
    m_frame.RecalcLayout();
    Pump();
    CRecordingChild* pChild = m_children[3];
    const HWND hWndChild = pChild->m_hWnd;
    ASSERT_EQ(ActiveChild(), hWndChild);
    const auto resync = [&](UINT nEnable)
    {
        ::EnableMenuItem(::GetSystemMenu(hWndChild, FALSE), SC_CLOSE, MF_BYCOMMAND | nEnable);
        ::SendMessageA(m_frame.m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
        const DWORD dwWanted = nEnable == MF_ENABLED ? DWORD(CExtTabWnd::StyleCloseEnabled) : 0;
        return PumpUntil([&] { return (tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled) == dwWanted; });
    };
    const auto click = [&](int nPart)
    {
        const int nReleases = tabs.m_nPartReleases;
        kxgui::Click(tabs.m_hWnd, CRect(tabs.GetPartButtonRect(nPart)).CenterPoint());
        EXPECT_TRUE(PumpUntil([&] { return tabs.m_nPartReleases > nReleases; })) << "the release over part " << nPart;
        Pump();
    };

    // a grayed Close item disables the close button; Help is shown but was
    // never enabled
    ASSERT_TRUE(resync(MF_GRAYED)) << "the close button disabled after the resynchronisation";
    ASSERT_EQ(tabs.GetTabWndStyle() & CExtTabWnd::StyleHelpEnabled, 0u);
    click(CExtTabCore::PartClose);
    click(CExtTabCore::PartHelp);
    ASSERT_TRUE(::IsWindow(hWndChild)) << "the child stays open";
    EXPECT_TRUE(pChild->m_arrSysCommands.empty());
    EXPECT_FALSE(m_frame.m_bHelpMode);

    // enabled, each acts on the active child
    tabs.ModifyTabWndStyle(0, CExtTabWnd::StyleHelpEnabled, true);
    click(CExtTabCore::PartHelp);
    EXPECT_EQ(pChild->m_arrSysCommands, std::vector<UINT>{SC_CONTEXTHELP});
    CPoint ptHelp = CRect(tabs.GetPartButtonRect(CExtTabCore::PartHelp)).CenterPoint();
    tabs.ClientToScreen(&ptHelp);
    EXPECT_EQ(pChild->m_ptSysCommand, ptHelp) << "the cursor's place on the screen";
    ASSERT_TRUE(resync(MF_ENABLED)) << "the close button enabled after the resynchronisation";
    click(CExtTabCore::PartClose);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hWndChild); })) << "the child closed";
    EXPECT_TRUE(PumpUntil([&] { return tabs.GetItemCount() == 3; })) << "its tab gone";
}

TEST_F(ExtTabMdiWndTest, AStripDestroyedBeforeTheClientLeavesItsChain)
{
    // once with its window destroyed first, once by its destructor alone
    for (bool bWindowFirst : {true, false})
    {
        alignas(CExtTabMdiWnd) unsigned char buffer[sizeof(CExtTabMdiWnd)];
        CExtTabMdiWnd* pStrip = new (buffer) CExtTabMdiWnd;
        ASSERT_TRUE(pStrip->Create(&m_frame, CRect(0, 0, 0, 0), 0x7E02, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                   CExtTabWnd::OrientationTop));
        ASSERT_TRUE(pStrip->IsSinkOfWindow(m_frame.m_hWndMDIClient));
        if (bWindowFirst)
            pStrip->DestroyWindow();
        pStrip->~CExtTabMdiWnd();
        std::fill(std::begin(buffer), std::end(buffer), static_cast<unsigned char>(0xCD));

        // the client goes on: a child opened, activated and closed
        CMDIChildWnd* pChild = new CMDIChildWnd;
        ASSERT_TRUE(pChild->Create(nullptr, "Project 5", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                   CFrameWnd::rectDefault, &m_frame))
            << bWindowFirst;
        const HWND hWndChild = pChild->m_hWnd;
        m_frame.MDIActivate(pChild);
        EXPECT_TRUE(PumpUntil([&] { return ActiveChild() == hWndChild && SelectedChild() == hWndChild; }))
            << bWindowFirst << ": the new child active and its tab selected";
        m_frame.MDIActivate(m_children[1]);
        EXPECT_TRUE(PumpUntil([&] { return SelectedChild() == m_children[1]->m_hWnd; })) << bWindowFirst;
        pChild->MDIDestroy();
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hWndChild) && m_frame.m_tabs.GetItemCount() == 4; }))
            << bWindowFirst << ": the child closed and its tab gone";
    }
}

TEST_F(ExtTabMdiWndTest, TheStripRelaysSystemNotificationsWhenItSaysSo)
{
    // no status bar and no outer dock bars: the stock strip alone relays
    CWnd* pClient = CWnd::FromHandle(m_frame.m_hWndMDIClient);
    EXPECT_TRUE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(&m_frame.m_tabs));
    EXPECT_FALSE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(pClient));
    // a strip that refuses leaves the frame without a relay, so every window
    // passes the notifications on
    m_frame.m_tabs.m_bRefuseRelay = true;
    EXPECT_TRUE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(pClient));
    EXPECT_TRUE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(&m_frame.m_tabs));
}

} // namespace
