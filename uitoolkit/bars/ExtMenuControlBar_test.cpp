// The menu bar, the MDI buttons and the MDI tab window in a test MDI frame
// with toolkit docking, a tool bar and documents of two templates (one menu
// with the window-list popup, one without): the keyboard protocol driven
// with real input, moving between menus and system menus, following the
// active document, the maximised child's buttons, and the frame in every
// theme.
#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/OleDocument.h"
#include "framework/win/View.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/MessageCount.h"
#include "tests/support/PopupStage.h"
#include "uitoolkit/bars/ExtMenuControlBar.h"
#include "uitoolkit/bars/ExtTabMdiWnd.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "tests/support/toolkit/ExtRtlModes.h"
#include "tests/support/toolkit/ExtTestPump.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace menu_control_bar_test
{

const char* const kProfile = "menu-bar-test";
const UINT kFrameMenu = 0x7500, kAlphaMenu = 0x7510, kBetaMenu = 0x7520;
const UINT kIdMenuBar = AFX_IDW_CONTROLBAR_FIRST + 41, kIdToolBar = AFX_IDW_CONTROLBAR_FIRST + 42;
// a tool-bar command whose button text carries the only "&Q" of the tests
const UINT kQuickCommand = 0x7548;

class CMenuTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CMenuTestDoc)
};
IMPLEMENT_DYNCREATE(CMenuTestDoc, CDocument)

class CMenuTestView : public CView
{
    DECLARE_DYNCREATE(CMenuTestView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(CMenuTestView, CView)

// A print preview as the frame's active view.
class CTestPreviewView : public CPreviewView
{
public:
    void OnDraw(CDC*) override {}
};

class CMenuTestFrame : public CMDIFrameWnd
{
public:
    CExtMenuControlBar m_wndMenuBar;
    CExtToolControlBar m_wndToolBar;
    CExtTabMdiWnd m_wndTabs;
    bool m_bRefuseClose = false;
    std::vector<HWND> m_arrSystemMenus; // windows whose system menu was prepared
    int m_nMenuClosedNotices = 0;       // closed-menu notices that got past the hooks
    int m_nHelpCommands = 0;            // the top-level "&Help" command item run
    int m_nQuickCommands = 0;           // the tool-bar button "&Quick" run
    int m_nNcButtonMessages = 0;        // non-client mouse-button messages that got past the hooks

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (m_wndMenuBar.TranslateMainFrameMessage(pMsg))
            return TRUE;
        return CMDIFrameWnd::PreTranslateMessage(pMsg);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWnd::OnCreate(lpcs) == -1 || !CExtControlBar::EnableFrameDocking(this) ||
            !g_CmdManager->SetupProfile(kProfile, m_hWnd) ||
            !g_CmdManager->LoadMenuResourceCommands(kProfile, kAlphaMenu) ||
            !g_CmdManager->LoadMenuResourceCommands(kProfile, kBetaMenu))
            return -1;
        m_wndMenuBar.SetMdiWindowPopupName(" Win&dow ");
        if (!m_wndMenuBar.Create(nullptr, this, kIdMenuBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC) ||
            !m_wndToolBar.Create("Tools", this, kIdToolBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC) ||
            !m_wndToolBar.LoadToolBarResource(128) || !m_wndTabs.Create(this, CRect(0, 0, 0, 0), 0x7E00))
            return -1;
        m_wndMenuBar.EnableDocking(CBRS_ALIGN_ANY);
        m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_wndMenuBar, AFX_IDW_DOCKBAR_TOP);
        DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
        return 0;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CExtMenuControlBar::g_nMsgPrepareSystemMenu)
        {
            m_arrSystemMenus.push_back(reinterpret_cast<CWnd*>(lParam)->GetSafeHwnd());
            return 0;
        }
        if (message == CExtPopupMenuWnd::g_nMsgNotifyMenuClosed)
            ++m_nMenuClosedNotices;
        if ((message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK) ||
            (message >= WM_NCXBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK))
            ++m_nNcButtonMessages;
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE && m_bRefuseClose)
            return 0;
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    afx_msg void OnHelpCommand() { ++m_nHelpCommands; }
    afx_msg void OnQuickCommand() { ++m_nQuickCommands; }
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuTestFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_COMMAND(0x7504, OnHelpCommand)
ON_COMMAND(kQuickCommand, OnQuickCommand)
END_MESSAGE_MAP()

class ExtMenuControlBarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_nAnimation = g_nDefaultAnimationKind;
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        // every item shown, none folded away as rarely used
        g_bCollapse = CExtPopupMenuWnd::g_bCollapseRarelyUsed;
        CExtPopupMenuWnd::g_bCollapseRarelyUsed = false;
        // the keys here follow each other faster than a hand types them; the
        // auto-repeat filter has tests of its own
        g_nRepeatFilterMs = CExtPopupMenuTracker::g_nKeyRepeatFilterMs;
        CExtPopupMenuTracker::g_nKeyRepeatFilterMs = 0;
        g_pApp = new CWinApp("Kestrelux");
        g_pAlpha = new CMultiDocTemplate(kAlphaMenu, RUNTIME_CLASS(CMenuTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                         RUNTIME_CLASS(CMenuTestView));
        g_pBeta = new CMultiDocTemplate(kBetaMenu, RUNTIME_CLASS(CMenuTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                        RUNTIME_CLASS(CMenuTestView));
        g_pAlpha->LoadTemplate();
        g_pBeta->LoadTemplate();
        g_pFrame = new CMenuTestFrame;
        g_pFrame->Create(nullptr, "Kestrelux menu bar test", WS_OVERLAPPEDWINDOW, CRect(10, 10, 650, 450), nullptr,
                         MAKEINTRESOURCEA(kFrameMenu));
        g_pApp->m_pMainWnd = g_pFrame;
        g_pFrame->ShowWindow(SW_SHOW);
        g_pFrame->RecalcLayout();
    }
    static void TearDownTestSuite()
    {
        g_pApp->m_pMainWnd = nullptr;
        g_pFrame->DestroyWindow();
        delete g_pFrame;
        delete g_pAlpha;
        delete g_pBeta;
        delete g_pApp;
        g_CmdManager->ResetProfile(kProfile);
        g_PaintManager.InstallPaintManager(nullptr);
        g_nDefaultAnimationKind = g_nAnimation;
        CExtPopupMenuWnd::g_bCollapseRarelyUsed = g_bCollapse;
        CExtPopupMenuTracker::g_nKeyRepeatFilterMs = g_nRepeatFilterMs;
        kxgui::PumpUntilIdle();
    }
    void SetUp() override
    {
        ASSERT_NE(g_pFrame->GetSafeHwnd(), nullptr);
        // The cursor rests away from the frame: a move the system makes up
        // over a menu button while a menu is open (a window appearing or
        // going under it) opens that button's menu, whatever the keys did.
        kxgui::MoveMouseTo(POINT{::GetSystemMetrics(SM_CXSCREEN) - 20, ::GetSystemMetrics(SM_CYSCREEN) - 20});
        kxgui::Activate(g_pFrame->m_hWnd);
        Pump();
    }
    void TearDown() override
    {
        CloseMenus();
        CExtToolControlBar::CancelTrackingInAllBars();
        Pump();
        if (Bar().IsKeyboardMode())
            Bar().UpdateKeyboardHighlight(true);
        g_pFrame->m_bRefuseClose = false;
        while (CMDIChildWnd* pChild = g_pFrame->MDIGetActive())
            pChild->MDIDestroy();
        g_ResourceManager->SetRTLMode(-1);
        Bar().RebuildMenuBar(true);
        Pump();
    }

    static CExtMenuControlBar& Bar() { return g_pFrame->m_wndMenuBar; }
    static void Pump() { PumpAppUntilIdle(*g_pApp); }
    static bool PumpUntil(const std::function<bool()>& done) { return PumpAppUntil(*g_pApp, done); }
    static CExtPopupMenuWnd* TopPopup() { return CExtPopupMenuTracker::Instance().GetTopPopup(); }
    // Real keys pumped through the application's pre-translation, as the
    // program's loop does: without it the frame never sees Alt+Space first,
    // the system's translation turns it into a character and the default
    // handling runs the system's own modal menu loop.
    static void Keys(kxgui::InputScript& script)
    {
        script.Send();
        Pump();
    }
    static void Key(WORD vk, bool bAlt = false)
    {
        kxgui::InputScript script;
        if (bAlt)
            script.KeyDown(VK_MENU);
        script.Key(vk);
        if (bAlt)
            script.KeyUp(VK_MENU);
        Keys(script);
    }
    // A menu takes keys once its opening animation (one timer step even
    // without an effect) is over and its keyboard hook is in place, as it
    // does for a user; a key sent earlier goes to the window below it.
    static bool WaitForMenu() { return PumpUntil(kxtest::IsMenuTakingKeys); }
    // Escape until no menu is open, within the pump's limit.
    static bool CloseMenus()
    {
        for (int i = 0; i < 4 && TopPopup() != nullptr; ++i)
        {
            WaitForMenu();
            Key(VK_ESCAPE);
            PumpUntil([] { return TopPopup() == nullptr; });
        }
        return TopPopup() == nullptr;
    }
    // The command of the open menu's first item; 0 without a menu.
    static UINT TopFirstCommand() { return TopPopup() != nullptr ? TopPopup()->ItemGetCmdID(0) : 0; }

    static CMDIChildWnd* OpenDocument(CMultiDocTemplate* pTemplate)
    {
        CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
        Pump();
        return pDoc != nullptr ? g_pFrame->MDIGetActive() : nullptr;
    }
    // The texts of the buttons, the MDI buttons as "<doc>" and "<right>".
    static std::string ButtonTexts()
    {
        std::string s;
        for (int i = 0; i < Bar().GetButtonsCount(); ++i)
        {
            const CExtBarButton* pButton = Bar().GetButton(i);
            if (!s.empty())
                s += "|";
            if (pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton)))
                s += "<right>";
            else if (pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)))
                s += "<doc>";
            else
                s += LPCTSTR(pButton->GetText());
        }
        return s;
    }
    static int IndexOf(const char* pszText)
    {
        for (int i = 0; i < Bar().GetButtonsCount(); ++i)
            if (Bar().GetButton(i)->GetText() == pszText)
                return i;
        return -1;
    }
    static void Maximize(CMDIChildWnd* pChild)
    {
        g_pFrame->MDIMaximize(pChild);
        Pump();
    }
    // The open menu: a menu button's text, "frame" or "child" for the system
    // menu of the frame or of the child, "none" without a menu.
    static std::string OpenMenu(const CMDIChildWnd* pChild)
    {
        if (TopPopup() == nullptr)
            return "none";
        const int nTracked = Bar().GetMenuTrackingButton();
        if (nTracked >= 0 && !Bar().GetButton(nTracked)->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)))
            return LPCTSTR(Bar().GetButton(nTracked)->GetText());
        return TopPopup()->GetCmdTargetWnd() == pChild->m_hWnd ? "child" : "frame";
    }
    // Left or Right in the open menu, and whether the expected menu opened.
    // The next key goes out only once the switch has done all it posted: a
    // key that comes sooner, as the second of two sent at once, is lost.
    static bool PressOpens(const CMDIChildWnd* pChild, WORD vk, const char* pszExpected)
    {
        Key(vk);
        if (!PumpUntil([&] { return OpenMenu(pChild) == pszExpected && WaitForMenu(); }))
            return false;
        Pump();
        return OpenMenu(pChild) == pszExpected && WaitForMenu();
    }

    static CWinApp* g_pApp;
    static CMultiDocTemplate* g_pAlpha;
    static CMultiDocTemplate* g_pBeta;
    static CMenuTestFrame* g_pFrame;
    static int g_nAnimation;
    static bool g_bCollapse;
    static int g_nRepeatFilterMs;
};
CWinApp* ExtMenuControlBarTest::g_pApp = nullptr;
CMultiDocTemplate* ExtMenuControlBarTest::g_pAlpha = nullptr;
CMultiDocTemplate* ExtMenuControlBarTest::g_pBeta = nullptr;
CMenuTestFrame* ExtMenuControlBarTest::g_pFrame = nullptr;
int ExtMenuControlBarTest::g_nAnimation = 0;
bool ExtMenuControlBarTest::g_bCollapse = true;
int ExtMenuControlBarTest::g_nRepeatFilterMs = 0;

TEST_F(ExtMenuControlBarTest, TheFrameMenuBecomesTheBar)
{
    EXPECT_EQ(::GetMenu(g_pFrame->m_hWnd), nullptr);
    EXPECT_EQ(ButtonTexts(), "&File|&View|&Help");
    EXPECT_EQ(Bar().GetMdiWindowPopupName(), "Window");
    // a top-level command the application never registered keeps its button
    const CExtCmdItem* pHelp = g_CmdManager->FindCommand(kProfile, 0x7504);
    ASSERT_NE(pHelp, nullptr);
    EXPECT_EQ(pHelp->m_sMenuText, "&Help");
}

TEST_F(ExtMenuControlBarTest, TheMenusRunRightToLeftOnlyWhenBitZeroOfTheLanguageAnswerIsSet)
{
    const auto reversed = []
    {
        Bar().RebuildMenuBar(true);
        Pump();
        return ButtonTexts() == "&Help|&View|&File";
    };
    EXPECT_EQ(ExtAnswersByRtlMode(reversed), ExtRtlByBitZero());
}

TEST_F(ExtMenuControlBarTest, TheTabStripFollowsTheChildren)
{
    CExtTabMdiWnd& tabs = g_pFrame->m_wndTabs;
    EXPECT_FALSE(tabs.IsWindowVisible());
    // hidden, the strip takes no room from the documents' area
    const auto clientTop = []
    {
        CRect rc;
        ::GetWindowRect(g_pFrame->m_hWndMDIClient, &rc);
        return rc.top;
    };
    const int nTopWithoutTabs = clientTop();
    CMDIChildWnd* pFirst = OpenDocument(g_pAlpha);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return tabs.IsWindowVisible() && tabs.GetItemCount() == 1; }));
    CRect rcTabs;
    tabs.GetWindowRect(&rcTabs);
    EXPECT_GT(rcTabs.Height(), 0);
    EXPECT_EQ(clientTop(), nTopWithoutTabs + rcTabs.Height());
    g_pFrame->OnWindowNew();
    CMDIChildWnd* pSecond = g_pFrame->MDIGetActive();
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetItemCount() == 2; }));
    std::vector<std::string> arrTexts;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        arrTexts.push_back(LPCTSTR(*tabs.OnQueryItemText(tabs.GetItem(i))));
    std::sort(arrTexts.begin(), arrTexts.end());
    EXPECT_EQ(arrTexts, (std::vector<std::string>{"Alpha1:1", "Alpha1:2"}));
    EXPECT_EQ(reinterpret_cast<HWND>(tabs.GetSelectedItem()->m_lParam), pSecond->m_hWnd);

    // a tab selects its child and the child's activation its tab
    tabs.SelectItem(tabs.FindItemByHwnd(pFirst->m_hWnd), true, true);
    EXPECT_EQ(g_pFrame->MDIGetActive(), pFirst);
    g_pFrame->MDIActivate(pSecond);
    EXPECT_EQ(reinterpret_cast<HWND>(tabs.GetSelectedItem()->m_lParam), pSecond->m_hWnd);

    // Close disabled in the active child's system menu disables the button
    ::EnableMenuItem(::GetSystemMenu(pSecond->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    tabs.SyncAllItems();
    EXPECT_EQ(tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled, 0u);
    ::EnableMenuItem(::GetSystemMenu(pSecond->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    tabs.SyncAllItems();
    EXPECT_NE(tabs.GetTabWndStyle() & CExtTabWnd::StyleCloseEnabled, 0u);

    // the strip leaves itself out of a frame's query, and answers no other
    CExtControlBar::QUERY_REPOSITION_CALC_EFFECT_DATA frameQuery(reposQuery, g_pFrame, 0, 0xFFFF, 0, nullptr, nullptr,
                                                                 TRUE);
    tabs.SendMessage(CExtControlBar::g_nMsgQueryRepositionCalcEffect, frameQuery);
    EXPECT_TRUE(frameQuery.IsExcluded());
    CExtControlBar::QUERY_REPOSITION_CALC_EFFECT_DATA barQuery(reposQuery, &Bar(), 0, 0xFFFF, 0, nullptr, nullptr,
                                                               TRUE);
    tabs.SendMessage(CExtControlBar::g_nMsgQueryRepositionCalcEffect, barQuery);
    EXPECT_FALSE(barQuery.IsExcluded());

    // hidden while a print preview is the frame's view
    CTestPreviewView preview;
    ASSERT_TRUE(preview.Create(nullptr, "preview", WS_CHILD, CRect(0, 0, 10, 10), g_pFrame, 0x7E01));
    CView* pOldView = g_pFrame->GetActiveView();
    g_pFrame->SetActiveView(&preview, FALSE);
    g_pFrame->RecalcLayout();
    EXPECT_FALSE(tabs.IsWindowVisible());
    g_pFrame->SetActiveView(pOldView, FALSE);
    g_pFrame->RecalcLayout();
    EXPECT_TRUE(tabs.IsWindowVisible());
    preview.DestroyWindow();

    // closing removes the tab; the last one hides the strip
    const HWND hWndSecond = pSecond->m_hWnd;
    pSecond->MDIDestroy();
    EXPECT_EQ(tabs.FindItemByHwnd(hWndSecond), -1);
    pFirst->MDIDestroy();
    ASSERT_TRUE(PumpUntil([&] { return !tabs.IsWindowVisible(); }));
}

// A child activated by a click into it tells the client only by setting its
// menu, which the menu bar, hooked first, takes: the strip sees it all the
// same, and the clicked child's tab is selected.
TEST_F(ExtMenuControlBarTest, AClickIntoAnotherChildSelectsItsTab)
{
    CExtTabMdiWnd& tabs = g_pFrame->m_wndTabs;
    CMDIChildWnd* pFirst = OpenDocument(g_pAlpha);
    CMDIChildWnd* pSecond = OpenDocument(g_pBeta);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    g_pFrame->MDITile(MDITILE_VERTICAL);
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetItemCount() == 2 && tabs.GetSelectedItem() != nullptr; }));
    ASSERT_EQ(g_pFrame->MDIGetActive(), pSecond);
    ASSERT_FALSE(::IsZoomed(pFirst->m_hWnd));
    const auto selected = [&] { return reinterpret_cast<HWND>(tabs.GetSelectedItem()->m_lParam); };
    ASSERT_EQ(selected(), pSecond->m_hWnd);

    CView* pView = pFirst->GetActiveView();
    ASSERT_NE(pView, nullptr);
    kxgui::Click(pView->m_hWnd, POINT{20, 20});
    ASSERT_TRUE(PumpUntil([&] { return g_pFrame->MDIGetActive() == pFirst; })) << "the click activates its child";
    Pump();
    EXPECT_EQ(selected(), pFirst->m_hWnd);
}

TEST_F(ExtMenuControlBarTest, AltHighlightsTheFirstMenuAndAltOrEscapeRemovesIt)
{
    Key(VK_MENU);
    ASSERT_TRUE(PumpUntil([] { return Bar().IsKeyboardMode(); }));
    EXPECT_EQ(Bar().GetHighlightedButton(), 0);
    EXPECT_NE(Bar().GetButtonStyle(0) & TBBS_PRESSED, 0u);
    EXPECT_EQ(TopPopup(), nullptr);
    Key(VK_MENU);
    ASSERT_TRUE(PumpUntil([] { return !Bar().IsKeyboardMode(); }));
    EXPECT_EQ(Bar().GetButtonStyle(0) & TBBS_PRESSED, 0u);

    Key(VK_MENU);
    ASSERT_TRUE(PumpUntil([] { return Bar().IsKeyboardMode(); }));
    // Right moves the highlight, Escape ends the mode
    Key(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([] { return Bar().GetHighlightedButton() == 1; }));
    Key(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !Bar().IsKeyboardMode(); }));
    EXPECT_EQ(Bar().GetHighlightedButton(), -1);
}

TEST_F(ExtMenuControlBarTest, InKeyboardModeAMoveOverAnotherMenuMovesTheHighlight)
{
    CRect rcBar;
    Bar().GetClientRect(&rcBar);
    kxgui::InputScript().MoveTo(Bar().m_hWnd, CPoint(4, rcBar.bottom + 60)).Send();
    kxgui::PumpUntilIdle();
    Key(VK_MENU);
    ASSERT_TRUE(PumpUntil([] { return Bar().IsKeyboardMode(); }));
    ASSERT_EQ(Bar().GetHighlightedButton(), 0);
    kxgui::InputScript().MoveTo(Bar().m_hWnd, Bar().GetButton(1)->GetRect().CenterPoint()).Send();
    ASSERT_TRUE(PumpUntil([] { return Bar().GetHighlightedButton() == 1; }));
    EXPECT_TRUE(Bar().IsKeyboardMode());
    EXPECT_EQ(TopPopup(), nullptr);
    Key(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !Bar().IsKeyboardMode(); }));
}

TEST_F(ExtMenuControlBarTest, MnemonicsOpenTheirMenuWithTheFirstItemSelected)
{
    const int nFile = IndexOf("&File");
    kxgui::PressKey('F', true);
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(Bar().GetMenuTrackingButton(), nFile);
    EXPECT_NE(TopPopup()->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_SELECT_FIRST, 0u);
    EXPECT_EQ(TopPopup()->ItemGetCmdID(0), 0x7501u);
    CExtToolControlBar::CancelTrackingInAllBars();
}

// A mnemonic the menu bar lacks runs another bar's button only where the
// user sees it.
TEST_F(ExtMenuControlBarTest, AMnemonicRunsAToolBarButtonOnlyWhileItsBarIsShown)
{
    CExtCmdItem* pCommand = g_CmdManager->NewCommand(kProfile, kQuickCommand);
    ASSERT_NE(pCommand, nullptr);
    pCommand->m_sToolbarText = "&Quick";
    CExtToolControlBar& tools = g_pFrame->m_wndToolBar;
    ASSERT_TRUE(tools.InsertButton(0, kQuickCommand));
    Pump();
    ASSERT_EQ(tools.FindButtonByMnemonic('Q'), 0);
    g_pFrame->ShowControlBar(&tools, FALSE, FALSE);
    Pump();
    ASSERT_FALSE(tools.IsWindowVisible());
    g_pFrame->m_nQuickCommands = 0;
    Key('Q', true);
    EXPECT_EQ(g_pFrame->m_nQuickCommands, 0);

    g_pFrame->ShowControlBar(&tools, TRUE, FALSE);
    Pump();
    ASSERT_TRUE(tools.IsWindowVisible());
    Key('Q', true);
    EXPECT_EQ(g_pFrame->m_nQuickCommands, 1);

    tools.RemoveButton(0);
    g_CmdManager->RemoveCommand(kProfile, kQuickCommand);
    Pump();
}

// Counts the commands that reach it.
class CCommandCountingHost : public CWnd
{
public:
    int m_nQuickCommands = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == kQuickCommand)
            ++m_nQuickCommands;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Outside a frame the menu bar's mnemonics are its own: a tool bar beside
// it in the same window keeps its buttons to itself.
TEST_F(ExtMenuControlBarTest, AMenuBarOutsideAFrameLooksInNoOtherBar)
{
    CCommandCountingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Kestrelux dialog menu test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(100, 100, 500, 260), nullptr, 0));
    ASSERT_TRUE(g_CmdManager->AttachWindowToProfile(kProfile, host.m_hWnd));
    CExtCmdItem* pCommand = g_CmdManager->NewCommand(kProfile, kQuickCommand);
    ASSERT_NE(pCommand, nullptr);
    pCommand->m_sToolbarText = "&Quick";
    {
        CExtMenuControlBar menu;
        CExtToolControlBar tools;
        ASSERT_TRUE(menu.Create(nullptr, &host, kIdMenuBar + 10, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(tools.Create("Dialog tools", &host, kIdToolBar + 10, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(menu.IsDialogHosted());
        ASSERT_TRUE(tools.IsDialogHosted());
        ASSERT_TRUE(tools.InsertButton(-1, kQuickCommand));
        tools.SetWindowPos(nullptr, 0, 40, 300, 40, SWP_NOZORDER);
        ASSERT_EQ(tools.FindButtonByMnemonic('Q'), 0);
        ASSERT_TRUE(kxgui::Activate(host.m_hWnd));
        ASSERT_TRUE(kxgui::HasKeyboard(host.m_hWnd));
        // the window's own loop: the frame's bar takes no part
        kxgui::PressKey('Q', true);
        kxgui::PumpUntilIdle();
        EXPECT_EQ(host.m_nQuickCommands, 0);
        tools.DestroyWindow();
        menu.DestroyWindow();
    }
    g_CmdManager->RemoveCommand(kProfile, kQuickCommand);
    g_CmdManager->DetachWindowFromProfile(host.m_hWnd);
    host.DestroyWindow();
    Pump();
}

TEST_F(ExtMenuControlBarTest, TheBarFollowsTheActiveDocument)
{
    CMDIChildWnd* pAlpha = OpenDocument(g_pAlpha);
    ASSERT_NE(pAlpha, nullptr);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Edit|Win&dow |&Help"; })) << ButtonTexts();
    const UINT nEditCmd = Bar().GetButtonID(IndexOf("&Edit"));
    EXPECT_NE(g_CmdManager->FindCommand(kProfile, nEditCmd), nullptr);
    // the window-list popup lists the open windows: its name matches without
    // the ampersand and blanks
    CExtBarButton* pWindow = Bar().GetButton(IndexOf("Win&dow "));
    EXPECT_TRUE(pWindow->IsAppendMdiWindows());

    CMDIChildWnd* pBeta = OpenDocument(g_pBeta);
    ASSERT_NE(pBeta, nullptr);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Project|&WINDOW"; })) << ButtonTexts();
    // the previous build's popup commands are gone; a different case is no match
    for (UINT nID = 65534; nID > 65500; --nID)
        if (const CExtCmdItem* pCmd = g_CmdManager->FindCommand(kProfile, nID))
        {
            EXPECT_NE(pCmd->m_sMenuText, "&Edit") << nID;
        }
    EXPECT_FALSE(Bar().GetButton(IndexOf("&WINDOW"))->IsAppendMdiWindows());

    g_pFrame->MDIActivate(pAlpha);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Edit|Win&dow |&Help"; })) << ButtonTexts();
    Bar().CExtToolControlBar::TrackButtonMenu(IndexOf("Win&dow "), false);
    ASSERT_TRUE(WaitForMenu());
    std::vector<UINT> arrIds;
    for (int i = 0; i < TopPopup()->ItemGetCount(); ++i)
        arrIds.push_back(TopPopup()->ItemGetCmdID(i));
    EXPECT_EQ(std::count_if(arrIds.begin(), arrIds.end(), [](UINT n) { return CExtCmdItem::IsMdiWindowListCmdID(n); }),
              2);
    CExtToolControlBar::CancelTrackingInAllBars();
    Pump();

    // right to left: the buttons in reverse order, the document button first
    Maximize(pAlpha);
    g_ResourceManager->SetRTLMode(1);
    Bar().RebuildMenuBar(true);
    Pump();
    EXPECT_EQ(ButtonTexts(), "<doc>|&Help|Win&dow |&Edit|&File|<right>");

    // the last document closed, the frame's own menu is back
    g_ResourceManager->SetRTLMode(-1);
    pAlpha->MDIDestroy();
    pBeta->MDIDestroy();
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&View|&Help"; })) << ButtonTexts();
}

TEST_F(ExtMenuControlBarTest, MaximisedChildButtons)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "<doc>|&File|&Edit|Win&dow |&Help|<right>"; })) << ButtonTexts();
    // the right button stands at the bar's right end
    auto* pRight = static_cast<CExtBarMdiRightButton*>(Bar().GetButton(Bar().GetButtonsCount() - 1));
    CRect rcClient;
    Bar().GetClientRect(&rcClient);
    EXPECT_EQ(pRight->GetRect().right, rcClient.right - 1);
    EXPECT_LT(Bar().GetButton(4)->GetRect().right, pRight->GetRect().left);

    // every part's tip is the program's text; help has none
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    ASSERT_TRUE(pRight->GetInfo(info));
    const struct
    {
        const CRect& rc;
        const char* pszTip;
    } kTips[] = {{info.m_rcMinimize, "Reduce the window to an icon"},
                 {info.m_rcRestore, "Restore the window to normal size"},
                 {info.m_rcClose, "Close the active window and prompts to save the projects"}};
    for (const auto& tip : kTips)
    {
        ASSERT_FALSE(tip.rc.IsRectEmpty()) << tip.pszTip;
        TOOLINFOA ti = {};
        ASSERT_NE(pRight->ToolHitTest(tip.rc.CenterPoint(), &ti), -1) << tip.pszTip;
        EXPECT_STREQ(ti.lpszText, tip.pszTip);
        std::free(ti.lpszText);
    }
    EXPECT_TRUE(info.m_rcMaximize.IsRectEmpty());
    EXPECT_TRUE(info.m_rcHelp.IsRectEmpty());

    // restoring takes both away
    g_pFrame->MDIRestore(pChild);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Edit|Win&dow |&Help"; })) << ButtonTexts();
}

TEST_F(ExtMenuControlBarTest, ChildWithoutMinimiseBoxAndWithoutClose)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    pChild->ModifyStyle(WS_MINIMIZEBOX, 0);
    ::EnableMenuItem(::GetSystemMenu(pChild->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return Bar().GetButtonsCount() == 6; })) << ButtonTexts();
    auto* pRight = static_cast<CExtBarMdiRightButton*>(Bar().GetButton(5));
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    ASSERT_TRUE(pRight->GetInfo(info));
    EXPECT_FALSE(info.m_rcMaximize.IsRectEmpty());
    EXPECT_TRUE(info.m_rcMinimize.IsRectEmpty());
    EXPECT_TRUE(info.m_rcRestore.IsRectEmpty());
    EXPECT_TRUE(info.m_rcClose.IsRectEmpty());
    TOOLINFOA ti = {};
    ASSERT_NE(pRight->ToolHitTest(info.m_rcMaximize.CenterPoint(), &ti), -1);
    EXPECT_STREQ(ti.lpszText, "Enlarge the window to full size");
    std::free(ti.lpszText);

    // no close by a double click on the document button
    auto* pDoc = static_cast<CExtBarMdiDocButton*>(Bar().GetButton(0));
    EXPECT_FALSE(pDoc->OnMouseDblClick(pDoc->GetRect().CenterPoint()));
    Pump();
    EXPECT_TRUE(::IsWindow(pChild->m_hWnd));

    // a real click on the maximise part restores the child
    kxgui::Click(Bar().m_hWnd, info.m_rcMaximize.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return !pChild->IsZoomed(); }));
    ASSERT_TRUE(PumpUntil([] { return Bar().GetButtonsCount() == 4; })) << ButtonTexts();
}

// A child whose system menu cannot be shown (its menu destroyed under it):
// the document button opens nothing, and no bar is left tracking a menu that
// is not there, which would take the next keys and clicks for that menu's.
TEST_F(ExtMenuControlBarTest, TheDocumentButtonTracksNothingWhenTheChildsSystemMenuIsGone)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "<doc>|&File|&Edit|Win&dow |&Help|<right>"; })) << ButtonTexts();
    ASSERT_TRUE(::DestroyMenu(::GetSystemMenu(pChild->m_hWnd, FALSE)));
    auto* pDoc = static_cast<CExtBarMdiDocButton*>(Bar().GetButton(0));
    const auto expectNothingTracked = [](const char* pszHow)
    {
        EXPECT_EQ(TopPopup(), nullptr) << pszHow;
        EXPECT_FALSE(CExtToolControlBar::g_bMenuTracking) << pszHow;
        EXPECT_FALSE(Bar().IsSystemMenuShown()) << pszHow;
        EXPECT_EQ(Bar().GetMenuTrackingButton(), -1) << pszHow;
    };
    EXPECT_EQ(pDoc->TrackDropDownMenu(pDoc->GetRect().CenterPoint(), true, false), -1);
    expectNothingTracked("call");
    Pump();
    expectNothingTracked("call, pumped");

    // the click from a bar that tracks nothing, whatever the call left; off
    // the centre, where other tests click: no double click
    CExtToolControlBar::CancelTrackingInAllBars();
    Pump();
    const CRect rcDoc = pDoc->GetRect();
    kxgui::Click(Bar().m_hWnd, CPoint(rcDoc.left + 4, rcDoc.top + 4));
    Pump();
    expectNothingTracked("click");
}

TEST_F(ExtMenuControlBarTest, HelpPartAnswersItsIdWithoutATip)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    pChild->ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return Bar().GetButtonsCount() == 6; })) << ButtonTexts();
    auto* pRight = static_cast<CExtBarMdiRightButton*>(Bar().GetButton(5));
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    ASSERT_TRUE(pRight->GetInfo(info));
    ASSERT_FALSE(info.m_rcHelp.IsRectEmpty());
    // the help part comes first
    EXPECT_LT(info.m_rcHelp.right, info.m_rcMinimize.left);
    const CPoint pt = info.m_rcHelp.CenterPoint();
    TOOLINFOA ti = {};
    EXPECT_EQ(pRight->ToolHitTest(pt, &ti), 57669);
    EXPECT_EQ(CRect(ti.rect), info.m_rcHelp);
    ASSERT_NE(ti.lpszText, nullptr);
    EXPECT_STREQ(ti.lpszText, "");
    std::free(ti.lpszText);
    EXPECT_EQ(pRight->HelpHitTest(pt), 57669);
    CRect rcBetween = info.m_rcHelp;
    rcBetween.OffsetRect(-3, 0);
    EXPECT_EQ(pRight->ToolHitTest(CPoint(rcBetween.left, pt.y), nullptr), -1);
}

TEST_F(ExtMenuControlBarTest, FrameInEveryTheme)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    OpenDocument(g_pAlpha);
    g_pFrame->MDIActivate(pChild);
    Maximize(pChild);
    for (int nTheme = 0; nTheme < 4; ++nTheme)
    {
        g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme));
        g_pFrame->RecalcLayout();
        g_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        Pump();
        ASSERT_TRUE(Bar().CExtToolControlBar::TrackButtonMenu(IndexOf("&File"), true));
        ASSERT_TRUE(WaitForMenu());
        Pump();
        // the screen capture of a window holds only what that window shows:
        // the open menu, a window of its own, is laid over the frame's
        kxgui::PixelBuffer shot = kxgui::CaptureScreen(g_pFrame->m_hWnd, false);
        const kxgui::PixelBuffer menu = kxgui::CaptureScreen(TopPopup()->m_hWnd, false);
        CRect rcFrame, rcMenu;
        g_pFrame->GetWindowRect(&rcFrame);
        TopPopup()->GetWindowRect(&rcMenu);
        // only inside the menu's window region, when it has one
        const HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
        const bool bRegion = ::GetWindowRgn(TopPopup()->m_hWnd, hRgn) != ERROR;
        for (int y = 0; y < menu.height; ++y)
            for (int x = 0; x < menu.width; ++x)
            {
                const int nX = rcMenu.left - rcFrame.left + x, nY = rcMenu.top - rcFrame.top + y;
                if (nX >= 0 && nY >= 0 && nX < shot.width && nY < shot.height && (!bRegion || ::PtInRegion(hRgn, x, y)))
                    shot.pixels[static_cast<size_t>(nY) * shot.width + nX] =
                        menu.pixels[static_cast<size_t>(y) * menu.width + x];
            }
        ::DeleteObject(hRgn);
        kxgui::SaveArtifact(shot, std::string("menubar_") + ExtTestThemeName(nTheme) + ".png");
        CExtToolControlBar::CancelTrackingInAllBars();
        ASSERT_TRUE(PumpUntil([] { return TopPopup() == nullptr; }));
    }
}

TEST_F(ExtMenuControlBarTest, AltSpaceAndAltMinusOpenTheSystemMenus)
{
    CMDIChildWnd* pChild = OpenDocument(g_pBeta);
    ASSERT_NE(pChild, nullptr);
    g_pFrame->m_arrSystemMenus.clear();
    g_pFrame->m_nMenuClosedNotices = 0;
    Key(VK_SPACE, true);
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(TopPopup()->GetCmdTargetWnd(), g_pFrame->m_hWnd);
    EXPECT_TRUE(Bar().IsSystemMenuShown());
    ASSERT_TRUE(CloseMenus());
    EXPECT_FALSE(Bar().IsSystemMenuShown());
    // the frame's hook answers the menu's closing notice itself
    EXPECT_EQ(g_pFrame->m_nMenuClosedNotices, 0);

    // a child that is not maximised: its own system menu at its place
    Key(VK_OEM_MINUS, true);
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(TopPopup()->GetCmdTargetWnd(), pChild->m_hWnd);
    ASSERT_TRUE(CloseMenus());
    // maximised: through the document button
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "<doc>|&File|&Project|&WINDOW|<right>"; })) << ButtonTexts();
    Key(VK_OEM_MINUS, true);
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(TopPopup()->GetCmdTargetWnd(), pChild->m_hWnd);
    EXPECT_EQ(Bar().GetMenuTrackingButton(), 0);
    ASSERT_TRUE(CloseMenus());
    // and the document button's click
    kxgui::Click(Bar().m_hWnd, Bar().GetButton(0)->GetRect().CenterPoint());
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(TopPopup()->GetCmdTargetWnd(), pChild->m_hWnd);
    EXPECT_EQ(g_pFrame->m_arrSystemMenus,
              (std::vector<HWND>{g_pFrame->m_hWnd, pChild->m_hWnd, pChild->m_hWnd, pChild->m_hWnd}));
    EXPECT_TRUE(CloseMenus());
}

// The document button opens the child's system menu with its first item
// (Restore) selected, by a click as by moving onto it from an open menu.
TEST_F(ExtMenuControlBarTest, TheDocumentButtonsMenuOpensWithItsFirstItemSelected)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "<doc>|&File|&Edit|Win&dow |&Help|<right>"; })) << ButtonTexts();
    const auto expectSystemMenu = [pChild](const char* pszHow)
    {
        ASSERT_TRUE(WaitForMenu()) << pszHow;
        ASSERT_EQ(TopPopup()->GetCmdTargetWnd(), pChild->m_hWnd) << pszHow;
        EXPECT_EQ(Bar().GetMenuTrackingButton(), 0) << pszHow;
        EXPECT_EQ(TopPopup()->ItemFocusedGet(), 0) << pszHow;
        EXPECT_EQ(TopFirstCommand(), static_cast<UINT>(SC_RESTORE)) << pszHow;
    };
    // off the centre, where an earlier test clicked: no double click
    const CRect rcDoc = Bar().GetButton(0)->GetRect();
    kxgui::Click(Bar().m_hWnd, CPoint(rcDoc.left + 4, rcDoc.top + 4));
    expectSystemMenu("click");
    ASSERT_TRUE(CloseMenus());

    kxgui::Click(Bar().m_hWnd, Bar().GetButton(IndexOf("&File"))->GetRect().CenterPoint());
    ASSERT_TRUE(WaitForMenu());
    ASSERT_EQ(Bar().GetMenuTrackingButton(), IndexOf("&File"));
    CPoint ptDoc(rcDoc.left + 4, rcDoc.top + 4);
    Bar().ClientToScreen(&ptDoc);
    kxgui::MoveMouseTo(ptDoc);
    ASSERT_TRUE(
        PumpUntil([pChild] { return TopPopup() != nullptr && TopPopup()->GetCmdTargetWnd() == pChild->m_hWnd; }));
    expectSystemMenu("hover from File");
    ASSERT_TRUE(CloseMenus());
}

TEST_F(ExtMenuControlBarTest, KeyboardHighlightGoesRoundWithoutTheRightButtons)
{
    CMDIChildWnd* pChild = OpenDocument(g_pBeta);
    ASSERT_NE(pChild, nullptr);
    Maximize(pChild);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "<doc>|&File|&Project|&WINDOW|<right>"; })) << ButtonTexts();
    Key(VK_MENU);
    ASSERT_TRUE(PumpUntil([] { return Bar().IsKeyboardMode(); }));
    // twice round in each direction: the highlight passes the document
    // button and every menu, never the minimise, restore and close buttons
    for (WORD vk : {VK_LEFT, VK_RIGHT})
        for (int nStep = 0; nStep < 2 * Bar().GetButtonsCount(); ++nStep)
        {
            const int nFrom = Bar().GetHighlightedButton();
            Key(vk);
            ASSERT_TRUE(PumpUntil([nFrom] { return Bar().GetHighlightedButton() != nFrom; })) << nFrom;
            const CExtBarButton* pButton = Bar().GetButton(Bar().GetHighlightedButton());
            ASSERT_NE(pButton, nullptr);
            EXPECT_FALSE(pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton))) << vk << " from " << nFrom;
        }
    Key(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !Bar().IsKeyboardMode(); }));
}

TEST_F(ExtMenuControlBarTest, RightAndLeftGoRoundTheMenusAndTheSystemMenus)
{
    CMDIChildWnd* pChild = OpenDocument(g_pBeta);
    ASSERT_NE(pChild, nullptr);
    const auto open = [pChild] { return OpenMenu(pChild); };
    const auto press = [pChild](WORD vk, const char* pszExpected) { return PressOpens(pChild, vk, pszExpected); };
    const auto submenuShown = []
    {
        CExtPopupMenuWnd* pSub = TopPopup() != nullptr ? TopPopup()->ItemGetPopup(0) : nullptr;
        return pSub != nullptr && pSub->GetSafeHwnd() != nullptr && pSub->IsWindowVisible() &&
               CExtPopupMenuTracker::Instance().GetAnimatingPopup() == nullptr;
    };

    // restored, the first and the last menu are the bar's first and last
    // buttons; maximised, the document and the right button stand outside
    for (const bool bMaximized : {false, true})
    {
        if (bMaximized)
        {
            ASSERT_TRUE(CloseMenus());
            Maximize(pChild);
        }
        const std::string sButtons = bMaximized ? "<doc>|&File|&Project|&WINDOW|<right>" : "&File|&Project|&WINDOW";
        ASSERT_TRUE(PumpUntil([&] { return ButtonTexts() == sButtons; })) << ButtonTexts();
        Key('W', true);
        ASSERT_TRUE(WaitForMenu());
        ASSERT_EQ(open(), "&WINDOW");
        const struct
        {
            WORD vk;
            const char* pszOpen;
        } kSteps[] = {{VK_RIGHT, "frame"}, {VK_RIGHT, "child"}, {VK_RIGHT, "&File"},
                      {VK_LEFT, "child"},  {VK_LEFT, "frame"},  {VK_LEFT, "&WINDOW"}};
        for (const auto& step : kSteps)
            ASSERT_TRUE(press(step.vk, step.pszOpen))
                << step.pszOpen << " expected, open: " << open() << (bMaximized ? " (maximised)" : " (restored)");
    }

    // from a submenu: Left closes it, Right at its edge goes on to the next menu
    ASSERT_TRUE(press(VK_LEFT, "&Project"));
    Key(VK_RIGHT);
    ASSERT_TRUE(PumpUntil(submenuShown));
    Key(VK_LEFT);
    ASSERT_TRUE(PumpUntil([&] { return !submenuShown(); }));
    EXPECT_EQ(open(), "&Project");
    Key(VK_RIGHT);
    ASSERT_TRUE(PumpUntil(submenuShown));
    ASSERT_TRUE(press(VK_RIGHT, "&WINDOW")) << open();
    EXPECT_TRUE(CloseMenus());
}

// A top-level command item takes its turn among the menus: it is
// highlighted with no menu open, and Enter runs it.
TEST_F(ExtMenuControlBarTest, RightFromAMenuStopsAtACommandItem)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Edit|Win&dow |&Help"; })) << ButtonTexts();
    Key('D', true);
    ASSERT_TRUE(WaitForMenu());
    ASSERT_EQ(OpenMenu(pChild), "Win&dow ");
    Key(VK_RIGHT);
    EXPECT_TRUE(PumpUntil([] { return TopPopup() == nullptr && Bar().IsKeyboardMode(); }))
        << "the menu closed and the bar in keyboard mode; open: " << OpenMenu(pChild);
    Pump();
    EXPECT_EQ(OpenMenu(pChild), "none");
    EXPECT_EQ(Bar().GetHighlightedButton(), IndexOf("&Help"));
    const int nRuns = g_pFrame->m_nHelpCommands;
    Key(VK_RETURN);
    EXPECT_TRUE(PumpUntil([nRuns] { return g_pFrame->m_nHelpCommands == nRuns + 1; })) << "the command of \"&Help\"";
}

// A print preview holds back only the way from the first menu to the
// child's system menu, not the one from the frame's.
TEST_F(ExtMenuControlBarTest, RightFromTheFramesSystemMenuReachesTheChildsDuringAPrintPreview)
{
    CMDIChildWnd* pChild = OpenDocument(g_pBeta);
    ASSERT_NE(pChild, nullptr);
    struct PreviewShown
    {
        CTestPreviewView view;
        CView* pOldView = g_pFrame->GetActiveView();
        ~PreviewShown()
        {
            g_pFrame->SetActiveView(pOldView, FALSE);
            view.DestroyWindow();
        }
    } preview;
    ASSERT_TRUE(preview.view.Create(nullptr, "preview", WS_CHILD, CRect(0, 0, 10, 10), g_pFrame, 0x7E01));
    g_pFrame->SetActiveView(&preview.view, FALSE);
    ASSERT_TRUE(CExtControlBar::IsFramePrintPreview(g_pFrame));
    Key(VK_SPACE, true);
    ASSERT_TRUE(WaitForMenu());
    ASSERT_EQ(OpenMenu(pChild), "frame");
    EXPECT_TRUE(PressOpens(pChild, VK_RIGHT, "child")) << "open: " << OpenMenu(pChild);
    EXPECT_TRUE(CloseMenus());
}

TEST_F(ExtMenuControlBarTest, APrintPreviewTakesEveryNonClientClickOfTheFrame)
{
    ASSERT_NE(OpenDocument(g_pBeta), nullptr);
    const auto arriving = [&]
    {
        g_pFrame->m_nNcButtonMessages = 0;
        for (UINT nMessage : {WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCRBUTTONDBLCLK, WM_NCXBUTTONDOWN})
            g_pFrame->SendMessage(nMessage, HTCAPTION, 0);
        return g_pFrame->m_nNcButtonMessages;
    };
    EXPECT_EQ(arriving(), 4) << "without a preview";
    {
        CTestPreviewView view;
        CView* pOldView = g_pFrame->GetActiveView();
        ASSERT_TRUE(view.Create(nullptr, "preview", WS_CHILD, CRect(0, 0, 10, 10), g_pFrame, 0x7E01));
        g_pFrame->SetActiveView(&view, FALSE);
        EXPECT_EQ(arriving(), 0) << "during the preview";
        g_pFrame->SetActiveView(pOldView, FALSE);
        view.DestroyWindow();
    }
    EXPECT_EQ(arriving(), 4) << "after the preview";
}

// A document button in a bar other than the menu bar, given no child, acts
// on the frame's active child.
TEST_F(ExtMenuControlBarTest, ADocumentButtonInAToolBarActsOnTheActiveChild)
{
    CMDIChildWnd* pChild = OpenDocument(g_pBeta);
    ASSERT_NE(pChild, nullptr);
    const HWND hWndChild = pChild->GetSafeHwnd();
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.Create("Documents", g_pFrame, 0x7E12, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    auto* pButton = new CExtBarMdiDocButton(&bar);
    ASSERT_TRUE(bar.InsertSpecButton(0, pButton));
    g_pFrame->RecalcLayout();
    Pump();
    EXPECT_EQ(pButton->GetCommandTarget(), pChild);
    EXPECT_TRUE(pButton->OnMouseDblClick(pButton->GetRect().CenterPoint()));
    Pump();
    EXPECT_FALSE(::IsWindow(hWndChild));
    bar.DestroyWindow();
}

TEST_F(ExtMenuControlBarTest, MenuButtonsAreLowerThanToolBarButtons)
{
    // empty bars in a window of their own answer the size they measure from
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CExtMenuControlBar menuBar;
    CExtToolControlBar toolBar;
    ASSERT_TRUE(menuBar.Create(nullptr, &host, 0x7E10, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(toolBar.Create("Tools", &host, 0x7E11, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    EXPECT_EQ(menuBar.CalcSize(false), CSize(23, 20));
    EXPECT_EQ(toolBar.CalcSize(false), CSize(23, 22));
    // a menu button without an icon is never lower than that
    for (int i = 0; i < Bar().GetButtonsCount(); ++i)
        EXPECT_GE(Bar().GetButton(i)->GetRect().Height(), 20) << i;
    // and the menu bar's rows start from that height too: the bar is as
    // high as its highest button, not as a tool bar's default one
    const CSize sizeBar = Bar().CalcSize(false);
    int nHighest = 0;
    for (int i = 0; i < Bar().GetButtonsCount(); ++i)
        if ((Bar().GetButton(i)->GetStyle() & TBBS_HIDDEN) == 0)
            nHighest = std::max<int>(nHighest, Bar().GetButton(i)->GetSize().cy);
    ASSERT_LT(nHighest, 22);
    EXPECT_EQ(sizeBar.cy, std::max(nHighest, 20));
    menuBar.DestroyWindow();
    toolBar.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(ExtMenuControlBarTest, ALetterInKeyboardModeOpensItsMenu)
{
    // a menu opened and closed first leaves no tracking behind
    Key('F', true);
    ASSERT_TRUE(WaitForMenu());
    ASSERT_TRUE(CloseMenus());

    Key(VK_MENU);
    ASSERT_TRUE(PumpUntil([] { return Bar().IsKeyboardMode(); }));
    // a letter of no menu is swallowed and keeps the mode
    Key('Q');
    EXPECT_TRUE(Bar().IsKeyboardMode());
    EXPECT_EQ(TopPopup(), nullptr);
    Key('V');
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(Bar().GetMenuTrackingButton(), IndexOf("&View"));
    EXPECT_EQ(TopFirstCommand(), 0x7503u);
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_TRUE(CloseMenus());
}

TEST_F(ExtMenuControlBarTest, SystemMenuOfARightToLeftFrameOpensUnderItsRightCorner)
{
    for (const bool bRtl : {false, true})
    {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(bRtl ? WS_EX_LAYOUTRTL : 0, AfxRegisterWndClass(0), "system menu",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(200, 200, 700, 500), nullptr, 0));
        CRect rcWnd;
        wnd.GetWindowRect(&rcWnd);
        ASSERT_TRUE(Bar().TrackFrameSystemMenu(&wnd, nullptr, true, nullptr, static_cast<DWORD>(-1), false));
        ASSERT_TRUE(WaitForMenu());
        CRect rcPopup;
        TopPopup()->GetWindowRect(&rcPopup);
        // inside the window's width, at the side of its caption icon
        EXPECT_GE(rcPopup.left, rcWnd.left) << bRtl;
        EXPECT_LE(rcPopup.right, rcWnd.right) << bRtl;
        if (bRtl)
        {
            EXPECT_GT(rcPopup.right, rcWnd.right - ::GetSystemMetrics(SM_CXFRAME) - 8);
        }
        else
        {
            EXPECT_LT(rcPopup.left, rcWnd.left + ::GetSystemMetrics(SM_CXFRAME) + 8);
        }
        CExtToolControlBar::CancelTrackingInAllBars();
        ASSERT_TRUE(PumpUntil([] { return TopPopup() == nullptr; }));
        wnd.DestroyWindow();
    }
}

// The bars menu of the MDI client opens at the cursor, also when the
// keyboard asks for it (Shift+F10 or the menu key: no point in the message).
TEST_F(ExtMenuControlBarTest, TheClientsBarsMenuOpensAtTheCursor)
{
    const HWND hClient = g_pFrame->m_hWndMDIClient;
    ASSERT_NE(hClient, nullptr);
    CRect rcClient;
    ::GetWindowRect(hClient, &rcClient);
    const CPoint ptCursor(rcClient.left + rcClient.Width() / 2, rcClient.top + rcClient.Height() / 2);
    kxgui::MoveMouseTo(ptCursor);
    Pump();
    for (const LPARAM lParam : {static_cast<LPARAM>(-1), MAKELPARAM(5, 5)})
    {
        ::SendMessageA(hClient, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hClient), lParam);
        ASSERT_TRUE(WaitForMenu()) << lParam;
        ASSERT_NE(TopPopup()->ItemFindByText("Tools"), -1) << lParam;
        CRect rcPopup;
        TopPopup()->GetWindowRect(&rcPopup);
        EXPECT_LE(std::abs(rcPopup.left - ptCursor.x), 4) << lParam << " " << rcPopup.left;
        EXPECT_LE(std::abs(rcPopup.top - ptCursor.y), 4) << lParam << " " << rcPopup.top;
        ASSERT_TRUE(CloseMenus());
    }
}

TEST_F(ExtMenuControlBarTest, ANarrowFrameWrapsTheMenuBarIntoRows)
{
    ASSERT_NE(OpenDocument(g_pAlpha), nullptr);
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Edit|Win&dow |&Help"; })) << ButtonTexts();
    CRect rcFrame;
    g_pFrame->GetWindowRect(&rcFrame);
    const auto rows = []()
    {
        std::vector<int> arrTops;
        for (int i = 0; i < Bar().GetButtonsCount(); ++i)
        {
            const CExtBarButton* pButton = Bar().GetButton(i);
            EXPECT_TRUE(pButton->IsVisible()) << i;
            if (std::find(arrTops.begin(), arrTops.end(), pButton->GetRect().top) == arrTops.end())
                arrTops.push_back(pButton->GetRect().top);
        }
        return arrTops.size();
    };
    EXPECT_EQ(rows(), 1u);
    const int nOneRow = []
    {
        CRect rc;
        Bar().GetWindowRect(&rc);
        return rc.Height();
    }();
    g_pFrame->SetWindowPos(nullptr, 0, 0, 130, rcFrame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_GE(rows(), 2u);
    CRect rcBar;
    Bar().GetWindowRect(&rcBar);
    EXPECT_GT(rcBar.Height(), nOneRow);
    g_pFrame->SetWindowPos(nullptr, 0, 0, rcFrame.Width(), rcFrame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(rows(), 1u);
}

TEST_F(ExtMenuControlBarTest, RightToLeftRowsKeepTheDocumentButtonAtTheirStart)
{
    CMDIChildWnd* pChild = OpenDocument(g_pAlpha);
    ASSERT_NE(pChild, nullptr);
    Maximize(pChild);
    g_ResourceManager->SetRTLMode(1);
    Bar().RebuildMenuBar(true);
    Pump();
    CRect rcClient;
    Bar().GetClientRect(&rcClient);
    int nDoc = -1, nRight = -1, nMenusLeft = rcClient.right, nMenusRight = rcClient.left;
    for (int i = 0; i < Bar().GetButtonsCount(); ++i)
    {
        const CExtBarButton* pButton = Bar().GetButton(i);
        if (!pButton->IsVisible())
            continue;
        if (pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton)))
            nRight = i;
        else if (pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)))
            nDoc = i;
        else
        {
            nMenusLeft = std::min<int>(nMenusLeft, pButton->GetRect().left);
            nMenusRight = std::max<int>(nMenusRight, pButton->GetRect().right);
        }
    }
    ASSERT_NE(nDoc, -1) << ButtonTexts();
    ASSERT_NE(nRight, -1) << ButtonTexts();
    const CRect rcDoc = Bar().GetButton(nDoc)->GetRect();
    const CRect rcRight = Bar().GetButton(nRight)->GetRect();
    // the document button stays where the row starts; the menus and the
    // child's caption buttons hug the other end
    EXPECT_LT(rcDoc.left, rcClient.left + 4) << ButtonTexts();
    EXPECT_LE(rcDoc.right, nMenusLeft) << ButtonTexts();
    EXPECT_LE(nMenusRight, rcRight.left) << ButtonTexts();
    EXPECT_GT(nMenusRight, rcRight.left - 4) << ButtonTexts();
    EXPECT_GT(rcRight.right, rcClient.right - 4) << ButtonTexts();
}

// Last: Alt+Tab leaves the system's window switching in a state that
// keeps the next release of Alt from reaching the bar.
TEST_F(ExtMenuControlBarTest, AltWithAnotherKeyBetweenDoesNotHighlight)
{
    g_pFrame->m_bRefuseClose = true;
    for (WORD vk : {VK_TAB, VK_F4})
    {
        kxgui::InputScript().KeyDown(VK_MENU).Key(vk).KeyUp(VK_MENU).Send();
        Pump();
        EXPECT_FALSE(Bar().IsKeyboardMode()) << vk;
        EXPECT_EQ(Bar().GetHighlightedButton(), -1) << vk;
    }
}

// The active document's menu belongs to its template: loading another menu
// into the bar leaves it whole for the template's next document.
TEST_F(ExtMenuControlBarTest, LoadingAMenuKeepsTheDocumentsMenu)
{
    ASSERT_NE(OpenDocument(g_pAlpha), nullptr);
    const HMENU hShared = g_pAlpha->m_hMenuShared;
    ASSERT_TRUE(PumpUntil([hShared] { return Bar().GetMenu() == hShared; }));
    ASSERT_TRUE(Bar().LoadMenuBar(kFrameMenu));
    EXPECT_NE(Bar().GetMenu(), hShared);
    EXPECT_EQ(ButtonTexts(), "&File|&View|&Help");
    EXPECT_TRUE(::IsMenu(hShared));
    ASSERT_NE(OpenDocument(g_pAlpha), nullptr);
    ASSERT_TRUE(PumpUntil([hShared] { return Bar().GetMenu() == hShared; }));
    ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "&File|&Edit|Win&dow |&Help"; })) << ButtonTexts();
}

// Two documents of different menus, the second maximised.
class MaximisedDocumentsTest : public ExtMenuControlBarTest
{
protected:
    void SetUp() override
    {
        ExtMenuControlBarTest::SetUp();
        m_pAlpha = OpenDocument(g_pAlpha);
        m_pBeta = OpenDocument(g_pBeta);
        ASSERT_NE(m_pAlpha, nullptr);
        ASSERT_NE(m_pBeta, nullptr);
        Maximize(m_pBeta);
        ASSERT_TRUE(PumpUntil([] { return ButtonTexts() == "<doc>|&File|&Project|&WINDOW|<right>"; })) << ButtonTexts();
        ASSERT_EQ(g_pFrame->m_wndTabs.GetItemCount(), 2);
    }
    CMDIChildWnd* m_pAlpha = nullptr;
    CMDIChildWnd* m_pBeta = nullptr;
};

// Ctrl+F6 from one maximised document to the other lays the frame out as
// often as bringing it up from the Window menu: the keys activate the
// next child once.
TEST_F(MaximisedDocumentsTest, CtrlF6LaysTheFrameOutAsOftenAsAnActivationFromTheWindowMenu)
{
    CMDIChildWnd* pAlpha = m_pAlpha;
    CMDIChildWnd* pBeta = m_pBeta;
    // each layout of the frame sends WM_SIZEPARENT to its bars, the tab
    // strip among them
    kxtest::MessageCount layouts(g_pFrame->m_wndTabs.m_hWnd, WM_SIZEPARENT);
    ASSERT_TRUE(layouts.IsSet());

    g_pFrame->MDIActivate(pAlpha);
    Pump();
    const int nByMenu = layouts.Count();
    EXPECT_TRUE(g_pFrame->MDIGetActive() == pAlpha && pAlpha->IsZoomed()) << "the Window menu's activation";

    layouts.Reset();
    kxgui::InputScript script;
    script.KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL);
    Keys(script);
    EXPECT_TRUE(PumpUntil([pBeta] { return g_pFrame->MDIGetActive() == pBeta; })) << "Ctrl+F6 activates the other";
    Pump();
    const int nByKeys = layouts.Count();
    EXPECT_TRUE(pBeta->IsZoomed());
    EXPECT_GT(nByMenu, 0);
    EXPECT_EQ(nByKeys, nByMenu) << "frame layouts of Ctrl+F6 against those of the Window menu's activation";
    EXPECT_EQ(ButtonTexts(), "<doc>|&File|&Project|&WINDOW|<right>");
}

// Ctrl+F6 or a click on a tab from one maximised document to the other
// resynchronises the tab strip once, though the switch also sets the
// document's menu: each further run laid the strip out and refreshed the
// client's frame again.
TEST_F(MaximisedDocumentsTest, ASwitchResynchronisesTheTabStripOnce)
{
    CMDIChildWnd* pAlpha = m_pAlpha;
    CMDIChildWnd* pBeta = m_pBeta;
    CExtTabMdiWnd& tabs = g_pFrame->m_wndTabs;
    kxtest::MessageCount syncs(tabs.m_hWnd, WM_TIMER, CExtTabMdiWnd::TimerSync);
    ASSERT_TRUE(syncs.IsSet());
    const struct
    {
        const char* pszHow;
        std::function<void()> act;
    } cases[] = {
        {"Ctrl+F6",
         []
         {
             kxgui::InputScript script;
             script.KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL);
             Keys(script);
         }},
        {"a click on the other tab",
         [&]
         {
             const int nOther =
                 tabs.FindItemByHwnd(g_pFrame->MDIGetActive() == pAlpha ? pBeta->m_hWnd : pAlpha->m_hWnd);
             CRect rc(tabs.GetItem(nOther)->m_rc);
             rc.OffsetRect(CRect(tabs.GetItemsArea()).left - tabs.GetScrollPosition(), 0);
             kxgui::Click(tabs.m_hWnd, rc.CenterPoint());
             Pump();
         }},
    };
    for (const auto& c : cases)
    {
        CMDIChildWnd* pBefore = g_pFrame->MDIGetActive();
        syncs.Reset();
        c.act();
        EXPECT_TRUE(PumpUntil([&] { return g_pFrame->MDIGetActive() != pBefore; })) << c.pszHow;
        Pump();
        EXPECT_EQ(syncs.Count(), 1) << c.pszHow;
        const HWND hWndActive = g_pFrame->MDIGetActive()->GetSafeHwnd();
        EXPECT_TRUE(::IsZoomed(hWndActive)) << c.pszHow;
        EXPECT_EQ(tabs.GetSelectedIndex(), tabs.FindItemByHwnd(hWndActive)) << c.pszHow;
    }
}

// A window outside every profile: the menu bar's commands are registered in,
// and its buttons built from, the default profile.
TEST_F(ExtMenuControlBarTest, AMenuBarOutsideEveryProfileBuildsFromTheDefaultOne)
{
    CCommandCountingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Kestrelux unattached menu test",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 260), nullptr, 0));
    // a menu loaded before the bar is made builds nothing: the bar's profile
    // is known only once it is
    for (const bool bLoadFirst : {false, true})
    {
        SCOPED_TRACE(bLoadFirst ? "loaded before the bar was made, then again" : "loaded into the bar made");
        CExtMenuControlBar menu;
        if (bLoadFirst)
        {
            EXPECT_FALSE(menu.LoadMenuBar(kFrameMenu));
            EXPECT_EQ(menu.GetButtonsCount(), 0);
        }
        ASSERT_TRUE(menu.Create(nullptr, &host, kIdMenuBar + 11, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_EQ(g_CmdManager->GetWindowProfileName(menu.m_hWnd), nullptr);
        ASSERT_TRUE(menu.LoadMenuBar(kFrameMenu));
        std::string sTexts;
        for (int i = 0; i < menu.GetButtonsCount(); ++i)
            sTexts += (i > 0 ? "|" : "") + std::string(LPCTSTR(menu.GetButton(i)->GetText()));
        EXPECT_EQ(sTexts, "&File|&View|&Help");
        // an item of a popup is known only through the loaded menu's commands
        EXPECT_NE(g_CmdManager->FindCommand(nullptr, 0x7501), nullptr);
        EXPECT_NE(g_CmdManager->FindCommand(nullptr, 0x7504), nullptr);
        menu.DestroyWindow();
        g_CmdManager->ResetProfile(nullptr);
    }
    host.DestroyWindow();
    Pump();
}

// An MDI frame whose menu bar is made inside the given profile, or outside
// every profile (null).
class CProfileMdiFrame : public CMDIFrameWnd
{
public:
    explicit CProfileMdiFrame(const char* pszProfile) : m_pszProfile(pszProfile) {}
    CExtMenuControlBar m_wndMenuBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWnd::OnCreate(lpcs) == -1 || !CExtControlBar::EnableFrameDocking(this) ||
            (m_pszProfile != nullptr && !g_CmdManager->SetupProfile(m_pszProfile, m_hWnd)) ||
            !m_wndMenuBar.Create(nullptr, this, kIdMenuBar, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC))
            return -1;
        m_wndMenuBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_wndMenuBar, AFX_IDW_DOCKBAR_TOP);
        return 0;
    }
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()

private:
    const char* m_pszProfile;
};
BEGIN_MESSAGE_MAP(CProfileMdiFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// The command of the maximised child's buttons lives in the profile it was
// taken from until the bar goes, even when the frame has left its profile
// first, as the program's main frame does: the default profile's own
// command of the same id stays.
TEST_F(ExtMenuControlBarTest, TheMdiButtonsCommandLeavesWithTheBar)
{
    for (const char* pszProfile : {static_cast<const char*>(nullptr), "menu-bar-left"})
    {
        SCOPED_TRACE(pszProfile != nullptr ? pszProfile : "no profile");
        CProfileMdiFrame frame(pszProfile);
        ASSERT_TRUE(frame.Create(nullptr, "Kestrelux MDI buttons test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CRect(40, 40, 600, 400), nullptr, MAKEINTRESOURCEA(kFrameMenu)));
        ASSERT_STREQ(g_CmdManager->GetWindowProfileName(frame.m_wndMenuBar.m_hWnd), pszProfile);
        frame.RecalcLayout();
        auto* pChild = new CMDIChildWnd;
        ASSERT_TRUE(pChild->Create(nullptr, "Document", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                   CFrameWnd::rectDefault, &frame));
        frame.MDIActivate(pChild);
        frame.MDIMaximize(pChild);
        ASSERT_TRUE(PumpUntil([&] { return frame.m_wndMenuBar.GetMdiButtonsCmdID() != 0; }))
            << "the MDI buttons' command";
        const UINT nCmdID = frame.m_wndMenuBar.GetMdiButtonsCmdID();
        EXPECT_NE(g_CmdManager->FindCommand(pszProfile, nCmdID), nullptr);
        if (pszProfile != nullptr)
        {
            ASSERT_EQ(g_CmdManager->FindCommand(nullptr, nCmdID), nullptr);
            ASSERT_NE(g_CmdManager->NewCommand(nullptr, nCmdID), nullptr);
            ASSERT_TRUE(g_CmdManager->DetachWindowFromProfile(frame.m_hWnd));
        }
        ASSERT_TRUE(frame.m_wndMenuBar.DestroyWindow());
        EXPECT_EQ(g_CmdManager->FindCommand(pszProfile, nCmdID), nullptr);
        if (pszProfile != nullptr)
        {
            EXPECT_NE(g_CmdManager->FindCommand(nullptr, nCmdID), nullptr) << "the default profile's own command";
        }
        frame.DestroyWindow();
        Pump();
        g_CmdManager->ResetProfile(pszProfile);
        g_CmdManager->ResetProfile(nullptr);
    }
}

} // namespace
