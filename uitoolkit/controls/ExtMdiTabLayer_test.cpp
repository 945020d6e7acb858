// The MDI tab strip layer over a test MDI frame: tabs in z-order, selection
// following activation, removal on close, the document title with the
// window number, the close button following the child's system menu, the
// strip hidden without children, and the frame with its strip in every
// theme.
#include "uitoolkit/controls/ExtMdiTabLayer.h"

#include "framework/win/DocTemplate.h"
#include "framework/win/View.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtTabWnd.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mdi_tab_layer_test
{

typedef CExtTMWI<CExtTabWnd> CTestMdiTabs;

class CTabTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTabTestDoc)
};
IMPLEMENT_DYNCREATE(CTabTestDoc, CDocument)

class CTabTestView : public CView
{
    DECLARE_DYNCREATE(CTabTestView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(CTabTestView, CView)

class CTabsFrame : public CMDIFrameWnd
{
public:
    CTestMdiTabs m_tabs;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWnd::OnCreate(lpcs) == -1 || !m_tabs.Create(this, CRect(0, 0, 0, 0), 0x7E00))
            return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTabsFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// Records the system commands it is given; a help command goes no further,
// since the system's help mode would hold the mouse.
class CRecordingChild : public CMDIChildWnd
{
public:
    std::vector<std::pair<UINT, LPARAM>> m_sysCommands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOMMAND)
        {
            m_sysCommands.emplace_back(UINT(wParam & 0xFFF0), lParam);
            if ((wParam & 0xFFF0) == SC_CONTEXTHELP)
                return 0;
        }
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};

class MdiTabLayerTest : public ::testing::Test
{
protected:
    CTabsFrame* m_pFrame = nullptr;

    void SetUp() override
    {
        m_pFrame = new CTabsFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "mdi tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 620, 420)));
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    CMDIChildWnd* AddChild(LPCTSTR lpszTitle, CDocument* pDoc = nullptr, CMDIChildWnd* pChild = nullptr)
    {
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CTabTestView);
        ctx.m_pCurrentDoc = pDoc;
        if (pChild == nullptr)
            pChild = new CMDIChildWnd;
        if (!pChild->Create(nullptr, lpszTitle, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                            m_pFrame, pDoc != nullptr ? &ctx : nullptr))
            return nullptr;
        if (pDoc != nullptr)
            pChild->InitialUpdateFrame(pDoc, TRUE);
        pChild->ShowWindow(SW_SHOW);
        m_pFrame->MDIActivate(pChild);
        return pChild;
    }
    HWND ItemWindow(int i) { return reinterpret_cast<HWND>(m_pFrame->m_tabs.GetItem(i)->m_lParam); }
    // A point a little inside the item's tab, in the strip's client
    // coordinates; x is -1 when the tab is not on the strip.
    CPoint TabPoint(int nIndex)
    {
        CTestMdiTabs& tabs = m_pFrame->m_tabs;
        CRect rcClient;
        tabs.GetClientRect(&rcClient);
        CPoint pt(-1, rcClient.CenterPoint().y);
        for (int x = 0; x < rcClient.right && pt.x < 0; ++x)
        {
            if (tabs.HitTest(CPoint(x, pt.y)) == nIndex)
                pt.x = x + 4;
        }
        return pt;
    }
    CString ItemText(int i) { return *m_pFrame->m_tabs.OnQueryItemText(m_pFrame->m_tabs.GetItem(i)); }
    // A point on the strip's button of the given hit-test code, in the
    // strip's client coordinates; x is -1 when the button is not shown.
    CPoint ButtonPoint(int nCode)
    {
        CTestMdiTabs& tabs = m_pFrame->m_tabs;
        CRect rcClient;
        tabs.GetClientRect(&rcClient);
        for (int y = rcClient.top; y < rcClient.bottom; ++y)
            for (int x = rcClient.left; x < rcClient.right; ++x)
                if (tabs.HitTest(CPoint(x, y)) == nCode)
                {
                    // the middle of the button's run on this row
                    int nRight = x;
                    while (nRight + 1 < rcClient.right && tabs.HitTest(CPoint(nRight + 1, y)) == nCode)
                        ++nRight;
                    return CPoint((x + nRight) / 2, y + 2);
                }
        return CPoint(-1, -1);
    }
    // The only child, a recording one, with its tab's strip laid out and
    // the given button styles added; null when it could not be made.
    CRecordingChild* AddRecordingChild(DWORD dwButtons)
    {
        auto* pChild = new CRecordingChild;
        if (AddChild("Recorded", nullptr, pChild) == nullptr)
            return nullptr;
        kxgui::PumpUntilIdle();
        m_pFrame->m_tabs.ModifyTabWndStyle(0, dwButtons, true);
        m_pFrame->RecalcLayout();
        kxgui::PumpUntilIdle();
        return pChild;
    }
};

TEST_F(MdiTabLayerTest, WithoutChildrenTheStripIsHidden)
{
    EXPECT_EQ(m_pFrame->m_tabs.GetItemCount(), 0);
    EXPECT_FALSE(m_pFrame->m_tabs.IsWindowVisible());
}

TEST_F(MdiTabLayerTest, TabsFollowTheChildren)
{
    CMDIChildWnd* pChildren[3] = {AddChild("One"), AddChild("Two"), AddChild("Three")};
    for (CMDIChildWnd* p : pChildren)
        ASSERT_NE(p, nullptr);
    kxgui::PumpUntilIdle();
    CTestMdiTabs& tabs = m_pFrame->m_tabs;
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_TRUE(tabs.IsWindowVisible());
    // in z-order from the top, new ones appended; existing ones keep their place
    int i = 0;
    for (HWND hWnd = ::GetWindow(pChildren[0]->m_hWnd, GW_HWNDFIRST); hWnd != nullptr;
         hWnd = ::GetWindow(hWnd, GW_HWNDNEXT), ++i)
        EXPECT_EQ(ItemWindow(i), hWnd) << i;
    EXPECT_EQ(ItemWindow(tabs.GetSelectedIndex()), pChildren[2]->m_hWnd);

    // activation selects at once
    m_pFrame->MDIActivate(pChildren[0]);
    EXPECT_EQ(ItemWindow(tabs.GetSelectedIndex()), pChildren[0]->m_hWnd);
    // a click on a tab activates its child
    const int nTwo = tabs.FindItemByHwnd(pChildren[1]->m_hWnd);
    tabs.SelectItem(nTwo, true, true);
    EXPECT_EQ(m_pFrame->MDIGetActive(), pChildren[1]);

    // closing removes at once
    const HWND hWndClosed = pChildren[1]->m_hWnd;
    pChildren[1]->MDIDestroy();
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.FindItemByHwnd(hWndClosed), -1);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(ItemWindow(tabs.GetSelectedIndex()), m_pFrame->MDIGetActive()->m_hWnd);

    // the last child gone: the strip goes too
    pChildren[0]->MDIDestroy();
    pChildren[2]->MDIDestroy();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(tabs.GetItemCount(), 0);
    EXPECT_FALSE(tabs.IsWindowVisible());
}

TEST_F(MdiTabLayerTest, TextIsTheDocumentTitleWithTheWindowNumber)
{
    CTabTestDoc* pDoc = new CTabTestDoc;
    pDoc->SetTitle("D");
    CMDIChildWnd* pWithDoc = AddChild("frame title", pDoc);
    ASSERT_NE(pWithDoc, nullptr);
    pWithDoc->m_nWindow = 2;
    CMDIChildWnd* pBare = AddChild("Bare");
    ASSERT_NE(pBare, nullptr);
    kxgui::PumpUntilIdle();
    EXPECT_STREQ(ItemText(m_pFrame->m_tabs.FindItemByHwnd(pWithDoc->m_hWnd)), "D:2");
    EXPECT_STREQ(ItemText(m_pFrame->m_tabs.FindItemByHwnd(pBare->m_hWnd)), "Bare");
}

TEST_F(MdiTabLayerTest, CloseButtonFollowsTheActiveChildsSystemMenu)
{
    CMDIChildWnd* pChild = AddChild("Locked");
    ASSERT_NE(pChild, nullptr);
    kxgui::PumpUntilIdle();
    EXPECT_NE(m_pFrame->m_tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled, 0u);
    ::EnableMenuItem(::GetSystemMenu(pChild->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    m_pFrame->m_tabs.SyncAllItems();
    EXPECT_EQ(m_pFrame->m_tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled, 0u);
}

// The help button posts the cursor's screen position as the system's
// caption buttons do: the position is not converted a second time as if it
// were one in the child's client area.
TEST_F(MdiTabLayerTest, TheHelpButtonPostsTheCursorsScreenPosition)
{
    CRecordingChild* pChild = AddRecordingChild(CExtTabWnd::StyleHelp | CExtTabWnd::StyleHelpEnabled);
    ASSERT_NE(pChild, nullptr);
    CTestMdiTabs& tabs = m_pFrame->m_tabs;
    // the child's client area does not start at the screen's origin, so a
    // second conversion would show
    CPoint ptOrigin(0, 0);
    pChild->ClientToScreen(&ptOrigin);
    ASSERT_NE(ptOrigin, CPoint(0, 0));
    const CPoint pt = ButtonPoint(CExtTabWnd::HitHelp);
    ASSERT_GE(pt.x, 0) << "the help button on the strip";
    ASSERT_TRUE(kxgui::Activate(m_pFrame->m_hWnd));
    kxgui::InputScript().MoveTo(tabs.m_hWnd, pt).ButtonDown().ButtonUp().Send();
    ASSERT_TRUE(kxgui::PumpUntil([pChild] { return !pChild->m_sysCommands.empty(); }))
        << "the child's system command from the help button";
    POINT ptCursor = {0, 0};
    ASSERT_TRUE(::GetCursorPos(&ptCursor));
    ASSERT_EQ(pChild->m_sysCommands.size(), 1u);
    EXPECT_EQ(pChild->m_sysCommands[0].first, UINT(SC_CONTEXTHELP));
    EXPECT_EQ(pChild->m_sysCommands[0].second, MAKELPARAM(ptCursor.x, ptCursor.y));
}

// A close button pressed while the child could close, then released after
// the child's Close item was greyed, closes nothing.
TEST_F(MdiTabLayerTest, AReleaseOnACloseButtonThatLostItsEnableBitClosesNothing)
{
    CRecordingChild* pChild = AddRecordingChild(CExtTabWnd::StyleClose);
    ASSERT_NE(pChild, nullptr);
    const HWND hWndChild = pChild->m_hWnd;
    CTestMdiTabs& tabs = m_pFrame->m_tabs;
    ASSERT_NE(tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled, 0u);
    const CPoint pt = ButtonPoint(CExtTabWnd::HitClose);
    ASSERT_GE(pt.x, 0) << "the close button on the strip";
    ASSERT_TRUE(kxgui::Activate(m_pFrame->m_hWnd));
    kxgui::InputScript().MoveTo(tabs.m_hWnd, pt).ButtonDown().Send();
    ASSERT_TRUE(kxgui::PumpUntil([&tabs] { return tabs.IsPushTracking(); })) << "the press on the close button tracked";
    ::EnableMenuItem(::GetSystemMenu(hWndChild, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    tabs.SyncAllItems();
    ASSERT_EQ(tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled, 0u);
    kxgui::InputScript().ButtonUp().Send();
    ASSERT_TRUE(kxgui::PumpUntil([&tabs] { return !tabs.IsPushTracking(); })) << "the release taken";
    kxgui::PumpUntilIdle();
    // a closed child deletes itself: nothing of it is read after that
    ASSERT_TRUE(::IsWindow(hWndChild));
    EXPECT_TRUE(pChild->m_sysCommands.empty());
}

TEST_F(MdiTabLayerTest, RightClickActivatesTheChildWithoutAMenu)
{
    CMDIChildWnd* pFirst = AddChild("First");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(AddChild("Second"), nullptr);
    kxgui::PumpUntilIdle();
    m_pFrame->RecalcLayout();
    kxgui::PumpUntilIdle();
    CTestMdiTabs& tabs = m_pFrame->m_tabs;
    CPoint pt = TabPoint(tabs.FindItemByHwnd(pFirst->m_hWnd));
    ASSERT_GE(pt.x, 0);
    tabs.ClientToScreen(&pt);
    // the frame builds no menu: none is shown, the tab's child is active
    tabs.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tabs.m_hWnd), MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(m_pFrame->MDIGetActive(), pFirst);
    EXPECT_FALSE(IsPopupTrackingActive());
}

// Activation that reaches the MDI client without WM_MDIACTIVATE: a click
// into an inactive child, whose menu then goes to the client (a frame with
// a menu of its own, as a program's), and Ctrl+F6, the next child, with or
// without a menu.
TEST_F(MdiTabLayerTest, ClickIntoAChildAndCtrlF6SelectItsTab)
{
    CTestMdiTabs& tabs = m_pFrame->m_tabs;
    // the program's loop: the frame pre-translates the MDI keys
    auto pump = [this]
    { kxgui::PumpUntilIdle([this](MSG& msg) { return CWnd::WalkPreTranslateTree(m_pFrame->m_hWnd, &msg) != FALSE; }); };
    auto selected = [&tabs, this] { return ItemWindow(tabs.GetSelectedIndex()); };
    for (const bool bMenu : {true, false})
    {
        HMENU hMenu = nullptr;
        if (bMenu)
        {
            hMenu = ::CreateMenu();
            ::AppendMenuA(hMenu, MF_STRING, 100, "&File");
            ::SetMenu(m_pFrame->m_hWnd, hMenu);
            m_pFrame->m_hMenuDefault = hMenu;
        }
        CMDIChildWnd* pFirst = AddChild("First");
        CMDIChildWnd* pSecond = AddChild("Second");
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pSecond, nullptr);
        pFirst->MoveWindow(0, 0, 250, 200);
        pSecond->MoveWindow(260, 0, 250, 200);
        m_pFrame->RecalcLayout();
        ASSERT_TRUE(kxgui::Activate(m_pFrame->m_hWnd));
        kxgui::PumpUntilIdle();
        ASSERT_EQ(m_pFrame->MDIGetActive(), pSecond);
        ASSERT_EQ(selected(), pSecond->m_hWnd);

        CMDIChildWnd* pNext = pFirst;
        if (bMenu)
        {
            CRect rcClient;
            pFirst->GetClientRect(&rcClient);
            kxgui::InputScript().Click(pFirst->m_hWnd, rcClient.CenterPoint()).Send();
            ASSERT_TRUE(kxgui::PumpUntil([&] { return m_pFrame->MDIGetActive() == pFirst; }, 5000, pump))
                << "the clicked child active";
            EXPECT_TRUE(kxgui::PumpUntil([&] { return selected() == pFirst->m_hWnd; }, 5000, pump))
                << "the clicked child's tab selected";
            pNext = pSecond;
        }

        kxgui::InputScript().KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL).Send();
        ASSERT_TRUE(kxgui::PumpUntil([&] { return m_pFrame->MDIGetActive() == pNext; }, 5000, pump))
            << "Ctrl+F6 activating the next child, menu " << bMenu;
        EXPECT_TRUE(kxgui::PumpUntil([&] { return selected() == pNext->m_hWnd; }, 5000, pump))
            << "the next child's tab selected, menu " << bMenu;

        pFirst->MDIDestroy();
        pSecond->MDIDestroy();
        kxgui::PumpUntilIdle();
        if (bMenu)
        {
            ::SetMenu(m_pFrame->m_hWnd, nullptr);
            m_pFrame->m_hMenuDefault = nullptr;
            ::DestroyMenu(hMenu);
        }
    }
}

TEST_F(MdiTabLayerTest, TheLastTabRemovedWhileItIsPressedHidesTheStripAtOnce)
{
    ASSERT_NE(AddChild("Only"), nullptr);
    kxgui::PumpUntilIdle();
    m_pFrame->RecalcLayout();
    kxgui::PumpUntilIdle();
    CTestMdiTabs& tabs = m_pFrame->m_tabs;
    ASSERT_EQ(tabs.GetItemCount(), 1);
    ASSERT_TRUE(tabs.IsWindowVisible());
    const CPoint pt = TabPoint(0);
    ASSERT_GE(pt.x, 0);
    ASSERT_TRUE(kxgui::Activate(m_pFrame->m_hWnd));
    kxgui::InputScript().MoveTo(tabs.m_hWnd, pt).ButtonDown().Send();
    ASSERT_TRUE(kxgui::PumpUntil([&tabs] { return tabs.IsPushTracking(); })) << "the press on the tab tracked";
    tabs.DeleteItems(0, 1, false);
    EXPECT_FALSE(tabs.IsWindowVisible());
    kxgui::InputScript().ButtonUp().Send();
    kxgui::PumpUntilIdle();
}

class MdiTabLayerGallery : public MdiTabLayerTest, public ::testing::WithParamInterface<int>
{
protected:
    void TearDown() override
    {
        MdiTabLayerTest::TearDown();
        g_PaintManager.InstallPaintManager(nullptr);
    }
};

TEST_P(MdiTabLayerGallery, FrameWithItsStrip)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(GetParam())));
    m_pFrame->m_tabs.ModifyTabWndStyle(0, CExtTabCore::StyleClose, true);
    ASSERT_NE(AddChild("First"), nullptr);
    ASSERT_NE(AddChild("Second"), nullptr);
    kxgui::PumpUntilIdle();
    // what the frame's idle layout would do once the strip appeared
    EXPECT_NE(m_pFrame->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
    m_pFrame->RecalcLayout();
    kxgui::Activate(m_pFrame->m_hWnd);
    m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_pFrame->m_hWnd);
    ASSERT_FALSE(shot.IsEmpty());
    EXPECT_FALSE(kxgui::SaveArtifact(shot, std::string("mdi-tabs-") + ExtTestThemeName(GetParam()) + ".png").empty());
    EXPECT_TRUE(m_pFrame->m_tabs.IsWindowVisible());
    EXPECT_EQ(m_pFrame->m_tabs.GetItemCount(), 2);
    CRect rcStrip;
    m_pFrame->m_tabs.GetWindowRect(&rcStrip);
    m_pFrame->ScreenToClient(&rcStrip);
    EXPECT_GT(rcStrip.Height(), 10) << rcStrip.left << "," << rcStrip.top << "," << rcStrip.right << ","
                                    << rcStrip.bottom;
}

INSTANTIATE_TEST_SUITE_P(Themes, MdiTabLayerGallery, ::testing::Range(0, kExtTestThemeCount));

} // namespace
