// The main window as the program starts it with an empty registry: its bars,
// themes and settings, the menus it trims and what it writes at close.
#include "DvdGui/source/MainFrm.h"

#include "DvdGui/core/AppLog.h"
#include "DvdGui/source/ContentPanesWnd.h"
#include "DvdGui/source/Options.h"
#include "DvdGui/source/PaneHost.h"
#include "DvdGui/source/Resource.h"
#include "Shared/source/DvdFormat.h"
#include "controls/custom/SkinControls.h"
#include "framework/win/DocManager.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/ControlStage.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/EditorStage.h"
#include "tests/support/FakeLunaStyle.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_stage.Start()); }
    void TearDown() override { m_stage.Stop(); }

    CMainFrame& Frame() { return m_stage.Frame(); }
    // The frame restored at the screen's corner with the size, laid out.
    CMainFrame& RestoredFrame(int cx, int cy)
    {
        CMainFrame& frame = Frame();
        frame.ShowWindow(SW_RESTORE);
        frame.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
        kxtest::EditorStage::Pump();
        return frame;
    }
    void Command(UINT nID)
    {
        Frame().SendMessage(WM_COMMAND, nID);
        kxtest::EditorStage::Pump();
    }
    int Setting(const char* pszEntry) { return int(m_stage.app.GetProfileInt("Settings", pszEntry, -99)); }

    // The frame's own message-map entry for a message, which a frame
    // derived from it reaches as any other handler.
    const AFX_MSGMAP_ENTRY* OwnEntry(UINT nMessage)
    {
        return AfxFindMessageEntry(static_cast<CCmdTarget&>(Frame()).GetMessageMap()->lpEntries, nMessage, 0, 0);
    }

    // The items of a menu as the frame leaves it before it is shown.
    std::vector<std::string> Prepared(CExtPopupMenuWnd& menu)
    {
        const AFX_MSGMAP_ENTRY* pEntry = OwnEntry(CExtPopupMenuWnd::g_nMsgPrepareMenu);
        EXPECT_NE(pEntry, nullptr);
        if (pEntry == nullptr)
            return {};
        CExtPopupMenuWnd::PrepareMenuNotify_t notify;
        notify.m_pPopup = &menu;
        EXPECT_EQ(
            AfxCallMessageEntry(&Frame(), pEntry, CExtPopupMenuWnd::g_nMsgPrepareMenu, WPARAM(&notify), LPARAM(&menu)),
            1);
        std::vector<std::string> items;
        for (int i = 0; i < menu.ItemGetCount(); ++i)
            items.push_back(menu.ItemGetCmdID(i) == 0 ? "-" : std::string(LPCSTR(menu.ItemGetText(i))));
        return items;
    }

    kxtest::EditorStage m_stage;
};

TEST_F(MainFrameTest, FirstStartHasTheDefaultBarsThemeAndAnimation)
{
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.GetMenuBar().IsDockedAtTop());
    EXPECT_TRUE(frame.GetToolBar().IsDockedAtTop());
    EXPECT_TRUE(frame.GetHistoryBar().IsDockedAtRight());
    EXPECT_TRUE(frame.GetLogBar().IsDockedAtRight());
    EXPECT_EQ(frame.GetToolBar().GetDlgCtrlID(), AFX_IDW_TOOLBAR);
    EXPECT_EQ(CMainFrame::GetTheme(), CMainFrame::ThemeStudio2005);
    EXPECT_EQ(g_nCheckBoxSkin, 2);
    EXPECT_EQ(g_nDefaultAnimationKind, 4);
    EXPECT_EQ(CExtControlBar::g_nDockingStyle, 0);
    // the projects bar waits at the bottom for a second project
    EXPECT_TRUE(frame.GetProjectTabs().IsVisibleFlag());
    EXPECT_EQ(frame.GetProjectTabs().GetOrientation(), CExtTabWnd::OrientationBottom);
    EXPECT_FALSE(frame.GetProjectTabs().IsWindowVisible());

    frame.ShowWindow(SW_RESTORE);
    frame.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
    CRect rc;
    frame.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 640);
    EXPECT_EQ(rc.Height(), 480);
}

TEST_F(MainFrameTest, HistoryAndLogStartAsTabsOfTheRightStripAndSlideOut)
{
    CMainFrame& frame = RestoredFrame(800, 600);
    auto* pRight = static_cast<CExtDockBar*>(frame.GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    ASSERT_NE(pRight, nullptr);
    CExtDynAutoHideArea* pArea = pRight->GetAutoHideArea();
    ASSERT_NE(pArea, nullptr);
    EXPECT_TRUE(pArea->IsWindowVisible());
    ASSERT_EQ(pArea->GetItemCount(), 2);
    for (CExtControlBar* pBar :
         {static_cast<CExtControlBar*>(&frame.GetHistoryBar()), static_cast<CExtControlBar*>(&frame.GetLogBar())})
    {
        EXPECT_TRUE(pBar->IsAutoHideMode());
        EXPECT_FALSE(pBar->IsWindowVisible());
        EXPECT_GE(pArea->FindBarItem(pBar), 0);
    }

    // The history pane slides out over the frame with its tree.
    pArea->SelectItem(pArea->FindBarItem(&frame.GetHistoryBar()), true, true);
    kxtest::EditorStage::Pump();
    CExtDynAutoHideSlider* pSlider = pArea->GetSlider();
    ASSERT_TRUE(pSlider->IsWindowVisible());
    EXPECT_EQ(pSlider->GetShownBar(), &frame.GetHistoryBar());
    CWnd* pTree = frame.GetHistoryBar().GetDlgItem(IDC_HISTORY_PANE);
    EXPECT_EQ(pTree, nullptr) << "the tree is lent to the slider";
    EXPECT_NE(pSlider->GetDlgItem(IDC_HISTORY_PANE), nullptr);
    kxgui::SaveArtifact(kxgui::CaptureScreen(frame.m_hWnd, false), "main_frame_history_slid_out.png");
    pSlider->SlideBar(&frame.GetHistoryBar(), false, false);
    EXPECT_NE(frame.GetHistoryBar().GetDlgItem(IDC_HISTORY_PANE), nullptr);
}

// Docked second, the log bar stands inside the history bar, nearer the
// project windows, once both are pinned.
TEST_F(MainFrameTest, PinnedTheLogStandsInsideTheHistory)
{
    CMainFrame& frame = RestoredFrame(800, 600);
    for (CExtControlBar* pBar :
         {static_cast<CExtControlBar*>(&frame.GetHistoryBar()), static_cast<CExtControlBar*>(&frame.GetLogBar())})
    {
        ASSERT_TRUE(pBar->SetAutoHideMode(false, 0, true, true));
        frame.ShowControlBar(pBar, TRUE, FALSE);
    }
    frame.RecalcLayout();
    kxtest::EditorStage::Pump();
    ASSERT_TRUE(frame.GetHistoryBar().IsWindowVisible());
    ASSERT_TRUE(frame.GetLogBar().IsWindowVisible());
    EXPECT_TRUE(frame.GetHistoryBar().IsDockedAtRight());
    EXPECT_TRUE(frame.GetLogBar().IsDockedAtRight());
    CRect rcHistory, rcLog;
    frame.GetHistoryBar().GetWindowRect(&rcHistory);
    frame.GetLogBar().GetWindowRect(&rcLog);
    EXPECT_LE(rcLog.right, rcHistory.left) << "the log left of the history";
    kxgui::SaveArtifact(kxgui::CaptureScreen(frame.m_hWnd, false), "main_frame_history_and_log_pinned.png");
}

// The log pane, once it holds more lines than it shows, slides out with
// its text painted, without a click into it.
TEST_F(MainFrameTest, TheLogPaneSlidesOutWithItsText)
{
    CMainFrame& frame = RestoredFrame(800, 600);
    CLogCtrl& log = GetLogPane();
    for (int i = 0; i < 120; ++i)
        log.ReportInfo(FormatString("line %d of the log, long enough to be seen", i), nullptr);
    kxtest::EditorStage::Pump();
    auto* pRight = static_cast<CExtDockBar*>(frame.GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    ASSERT_NE(pRight, nullptr);
    CExtDynAutoHideArea* pArea = pRight->GetAutoHideArea();
    ASSERT_NE(pArea, nullptr);
    pArea->SelectItem(pArea->FindBarItem(&frame.GetLogBar()), true, true);
    kxtest::EditorStage::Pump();
    CExtDynAutoHideSlider* pSlider = pArea->GetSlider();
    ASSERT_TRUE(pSlider->IsWindowVisible());
    ASSERT_EQ(pSlider->GetShownBar(), &frame.GetLogBar());
    ASSERT_TRUE(log.IsWindowVisible());
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(log.m_hWnd, true);
    kxgui::SaveArtifact(kxgui::CaptureScreen(frame.m_hWnd, false), "main_frame_log_slid_out.png");
    ASSERT_FALSE(shot.IsEmpty());
    const CRect area(0, 0, shot.width, shot.height);
    EXPECT_GT(shot.CountColor(RGB(0, 0, 0), area), 100) << "the log's text is painted";
    // the last lines, from their start
    const int nFirst = log.GetFirstVisibleLine();
    EXPECT_GT(nFirst, 0);
    EXPECT_LT(nFirst, 120);
    EXPECT_EQ(log.GetScrollPos(SB_HORZ), 0);
    pSlider->SlideBar(&frame.GetLogBar(), false, false);
}

// Ctrl+Insert, the frame's accelerator for the copy command, copies the log
// pane's selection while the pane has the focus, and nothing without one.
TEST_F(MainFrameTest, CtrlInsertInTheLogPaneCopiesItsSelection)
{
    CMainFrame& frame = RestoredFrame(800, 600);
    CLogCtrl& log = GetLogPane();
    log.ReportInfo("alpha beta gamma", nullptr);
    CExtControlBar& bar = frame.GetLogBar();
    ASSERT_TRUE(bar.SetAutoHideMode(false, 0, true, true));
    frame.ShowControlBar(&bar, TRUE, FALSE);
    frame.RecalcLayout();
    kxtest::EditorStage::Pump();
    ASSERT_TRUE(log.IsWindowVisible());
    const struct
    {
        long from, to;
        const char* copied;
    } cases[] = {{6, 10, "beta"}, {3, 3, "sentinel"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.copied);
        ASSERT_TRUE(kxtest::SetClipboardText(nullptr, "sentinel"));
        ASSERT_TRUE(kxgui::Activate(frame.m_hWnd));
        log.SetFocus();
        log.SetSel(c.from, c.to);
        ASSERT_TRUE(kxgui::HasKeyboard(log.m_hWnd));
        kxgui::InputScript().KeyDown(VK_CONTROL).Key(VK_INSERT).KeyUp(VK_CONTROL).Send();
        kxtest::EditorStage::Pump();
        EXPECT_EQ(kxtest::ClipboardText(), c.copied);
    }
}

// The project menu's commands join the command profile once their menu is
// built, not when the frame is made. No window is left from earlier tests of
// this process, but the commands their menus loaded are: the frame starts on
// an empty profile here.
class MainFrameProfileTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        g_CmdManager->RemoveAllProfiles();
        MainFrameTest::SetUp();
    }
};

TEST_F(MainFrameProfileTest, TheProjectMenusCommandsJoinTheProfileWithTheirMenu)
{
    LPCTSTR lpszProfile = m_stage.app.m_pszProfileName;
    EXPECT_EQ(g_CmdManager->FindCommand(lpszProfile, ID_EXPORT_TEST_DVD), nullptr);
    EXPECT_NE(g_CmdManager->FindCommand(lpszProfile, ID_IMPORT_DVD), nullptr) << "the main menu's";

    ASSERT_NE(m_stage.app.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE), nullptr);
    kxtest::EditorStage::Pump();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_PROJECTTYPE));
    CExtPopupMenuWnd* pFile = new CExtPopupMenuWnd;
    ASSERT_TRUE(pFile->CreatePopupMenu(Frame().m_hWnd));
    ASSERT_TRUE(pFile->UpdateFromMenuHandle(Frame().m_hWnd, ::GetSubMenu(menu.GetSafeHmenu(), 0), false));
    CExtCmdItem* pCmd = g_CmdManager->FindCommand(lpszProfile, ID_EXPORT_TEST_DVD);
    ASSERT_NE(pCmd, nullptr);
    EXPECT_STREQ(pCmd->m_sMenuText, "Export &test DVD...");
    EXPECT_GE(pFile->ItemFindPosForCmdID(ID_EXPORT_TEST_DVD), 0);
    pFile->DestroyWindow();
}

// View > Log slides the pinned log out and puts the caret into it, also
// while the focus is in a floating pane or nowhere.
TEST_F(MainFrameTest, ViewLogSlidesTheLogOutFromAFloatingPaneOrWithoutFocus)
{
    CMainFrame& frame = RestoredFrame(800, 600);
    CExtControlBar& history = frame.GetHistoryBar();
    ASSERT_TRUE(history.SetAutoHideMode(false, 0, true, true));
    frame.FloatControlBar(&history, CPoint(300, 300));
    kxtest::EditorStage::Pump();
    ASSERT_TRUE(history.IsFloating());
    CWnd* pTree = history.GetDlgItem(IDC_HISTORY_PANE);
    ASSERT_NE(pTree, nullptr);
    auto* pRight = static_cast<CExtDockBar*>(frame.GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    ASSERT_NE(pRight, nullptr);
    CExtDynAutoHideSlider* pSlider = pRight->GetAutoHideArea()->GetSlider();
    const struct
    {
        const char* where;
        HWND hFocus;
    } cases[] = {{"in the floating history", pTree->m_hWnd}, {"nowhere", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        ::SetFocus(c.hFocus);
        ASSERT_EQ(::GetFocus(), c.hFocus);
        Command(ID_VIEW_LOG);
        EXPECT_TRUE(pSlider->IsWindowVisible());
        EXPECT_EQ(pSlider->GetShownBar(), &frame.GetLogBar());
        EXPECT_EQ(::GetFocus(), GetLogPane().m_hWnd);
        pSlider->SlideBar(&frame.GetLogBar(), false, false);
        kxtest::EditorStage::Pump();
    }
}

// With two projects side by side, a click into the other one selects its
// tab in the projects bar.
TEST_F(MainFrameTest, AClickIntoAnotherProjectSelectsItsTab)
{
    CMainFrame& frame = RestoredFrame(900, 650);
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(m_stage.app.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE), nullptr);
    frame.MDITile(MDITILE_VERTICAL);
    kxtest::EditorStage::Pump();
    CExtTabMdiWnd& tabs = frame.GetProjectTabs();
    ASSERT_EQ(tabs.GetItemCount(), 2);
    CMDIChildWnd* pActive = frame.MDIGetActive();
    ASSERT_NE(pActive, nullptr);
    ASSERT_FALSE(::IsZoomed(pActive->m_hWnd));
    const auto selected = [&] { return reinterpret_cast<HWND>(tabs.GetSelectedItem()->m_lParam); };
    ASSERT_EQ(selected(), pActive->m_hWnd);
    HWND hOther = ::GetWindow(pActive->m_hWnd, GW_HWNDNEXT);
    ASSERT_NE(hOther, nullptr);

    CRect rc;
    ::GetClientRect(hOther, &rc);
    kxgui::Click(hOther, rc.CenterPoint());
    ASSERT_TRUE(
        kxgui::PumpUntil([&] { return frame.MDIGetActive()->m_hWnd == hOther; }, 5000, kxtest::EditorStage::Pump))
        << "the click activates the other project";
    kxtest::EditorStage::Pump();
    EXPECT_EQ(selected(), hOther);
}

// Under a visual style the Office 2003 and Studio 2005 themes take their
// faces from its colour scheme; without one (the plain test display) they
// derive them from the light system face and look nearly alike, so the
// themes are told apart here under the blue scheme.
TEST_F(MainFrameTest, ThemesComeFromTheViewMenuAndAreRememberedAtClose)
{
    const struct
    {
        UINT nCommand;
        int nTheme;
        int nCheckBoxSkin;
        const char* pszShot;
    } cases[] = {
        {ID_THEME_OFFICE2000, 1, 0, "main_frame_office2000.png"},
        {ID_THEME_OFFICEXP, 2, 1, "main_frame_officexp.png"},
        {ID_THEME_OFFICE2003, 3, 2, "main_frame_office2003.png"},
        {ID_THEME_STUDIO2005, 4, 2, "main_frame_studio2005.png"},
    };
    kxtest::FakeLunaStyle luna;
    Frame().SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    // spots in window coordinates: the menu bar's empty right end, and the
    // dock area right of the tool bar near its left and its right end
    CRect rcFrame, rcMenu, rcTools;
    Frame().GetWindowRect(&rcFrame);
    Frame().GetMenuBar().GetWindowRect(&rcMenu);
    Frame().GetToolBar().GetWindowRect(&rcTools);
    const CPoint ptMenu(rcMenu.right - 20 - rcFrame.left, rcMenu.CenterPoint().y - rcFrame.top);
    const int yDock = rcTools.CenterPoint().y - rcFrame.top;
    const CPoint ptDockNear(rcTools.right + 10 - rcFrame.left, yDock);
    const CPoint ptDockFar(rcFrame.Width() - 30, yDock);
    std::vector<COLORREF> menuFaces;
    for (const auto& c : cases)
    {
        Command(c.nCommand);
        EXPECT_EQ(CMainFrame::GetTheme(), c.nTheme);
        EXPECT_EQ(g_nCheckBoxSkin, c.nCheckBoxSkin);
        // the current theme again changes nothing
        CExtPaintManager* pInstalled = g_PaintManager.operator->();
        Command(c.nCommand);
        EXPECT_EQ(g_PaintManager.operator->(), pInstalled);
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(Frame().m_hWnd, false);
        kxgui::SaveArtifact(shot, c.pszShot);
        menuFaces.push_back(shot.At(ptMenu.x, ptMenu.y));
        // the two newer themes shade the dock area from left to right
        const bool bShaded = c.nTheme >= CMainFrame::ThemeOffice2003;
        EXPECT_EQ(shot.At(ptDockNear.x, ptDockNear.y) != shot.At(ptDockFar.x, ptDockFar.y), bShaded) << c.pszShot;
    }
    // every theme paints the menu bar with a face of its own
    std::sort(menuFaces.begin(), menuFaces.end());
    EXPECT_EQ(std::unique(menuFaces.begin(), menuFaces.end()), menuFaces.end());
    Command(ID_THEME_OFFICEXP);
    Command(ID_DOCKING_STUDIO2005);
    Command(ID_MENU_ANIMATION_FIRST + 7);
    Command(ID_PROJECTS_BAR_LEFT);
    Frame().SendMessage(WM_CLOSE);
    EXPECT_EQ(Setting("MF_PM"), 2);
    EXPECT_EQ(Setting("MF_DT"), 1);
    EXPECT_EQ(Setting("MF_MA"), 7);
    EXPECT_EQ(Setting("MF_PTV"), 1);
    EXPECT_EQ(Setting("MF_PTO"), CExtTabWnd::OrientationLeft);
}

TEST_F(MainFrameTest, MenusAreTrimmedBeforeTheyAreShown)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_PROJECTTYPE));
    CExtPopupMenuWnd* pFile = new CExtPopupMenuWnd;
    ASSERT_TRUE(pFile->CreatePopupMenu(Frame().m_hWnd));
    ASSERT_TRUE(pFile->UpdateFromMenu(::GetSubMenu(menu.GetSafeHmenu(), 0)));
    std::vector<std::string> file = Prepared(*pFile);
    EXPECT_EQ(std::count(file.begin(), file.end(), "&New project"), 0);
    EXPECT_EQ(std::count(file.begin(), file.end(), "&Open project..."), 1);
    pFile->DestroyWindow();

    CExtPopupMenuWnd* pTools = new CExtPopupMenuWnd;
    ASSERT_TRUE(pTools->CreatePopupMenu(Frame().m_hWnd));
    ASSERT_TRUE(pTools->ItemInsertCommand(ID_APP_OPTIONS, -1, "&Options..."));
    ASSERT_TRUE(pTools->ItemInsertSpecPopup(new CExtPopupMenuWnd, -1, "&Debug..."));
    ASSERT_TRUE(pTools->ItemInsertCommand(32856, -1, "Player Settings..."));
    ASSERT_TRUE(pTools->ItemInsert(0));
    ASSERT_TRUE(pTools->ItemInsertCommand(ID_APP_ABOUT, -1, "&About Kestrelux..."));
    ASSERT_TRUE(pTools->ItemInsertCommand(ID_HELP_MANUAL, -1, "&Download user manual ..."));
    EXPECT_EQ(Prepared(*pTools), (std::vector<std::string>{"&Options...", "About Kestrelux"}));
    pTools->DestroyWindow();

    // the frame offers no menu of its bars
    const AFX_MSGMAP_ENTRY* pBars = OwnEntry(CExtControlBar::g_nMsgConstructPopupMenu);
    ASSERT_NE(pBars, nullptr);
    EXPECT_EQ(AfxCallMessageEntry(&Frame(), pBars, CExtControlBar::g_nMsgConstructPopupMenu, 0, 0), 1);
}

// The Window menu as the menu bar fills it with the open project windows.
TEST_F(MainFrameTest, TheWindowMenuEndsWithTheWindowsListAfterTheOpenProjects)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_PROJECTTYPE));
    const HMENU hWindowMenu = ::GetSubMenu(menu.GetSafeHmenu(), 4);
    char szTitle[32] = "";
    ::GetMenuStringA(menu.GetSafeHmenu(), 4, szTitle, sizeof(szTitle), MF_BYPOSITION);
    ASSERT_STREQ(szTitle, "&Window");
    const int nFixedItems = ::GetMenuItemCount(hWindowMenu);
    int nOpen = 0;
    const struct
    {
        int nWindows;
        int nListed;
    } cases[] = {{4, 4}, {10, 9}};
    for (const auto& c : cases)
    {
        for (; nOpen < c.nWindows; ++nOpen)
            ASSERT_NE(m_stage.app.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE), nullptr);
        kxtest::EditorStage::Pump();
        CExtPopupMenuWnd* pWindow = new CExtPopupMenuWnd;
        ASSERT_TRUE(pWindow->CreatePopupMenu(Frame().m_hWnd));
        ASSERT_TRUE(pWindow->UpdateFromMenu(hWindowMenu));
        ASSERT_TRUE(pWindow->AddMoreWindowsItems(&Frame()));
        const std::vector<std::string> items = Prepared(*pWindow);
        pWindow->DestroyWindow();
        // the fixed items, a separator, the listed windows, a separator and
        // the windows list, which takes the place of "more windows"
        ASSERT_EQ(int(items.size()), nFixedItems + 1 + c.nListed + 2) << c.nWindows;
        EXPECT_EQ(items[nFixedItems], "-");
        EXPECT_EQ(items[nFixedItems + 1].substr(0, 3), "&1 ");
        EXPECT_EQ(items[nFixedItems + c.nListed].substr(0, 3), "&" + std::to_string(c.nListed) + " ");
        EXPECT_EQ(items[items.size() - 2], "-");
        EXPECT_EQ(items.back(), "Windows...");
        EXPECT_EQ(std::count(items.begin(), items.end(), "More Windows"), 0);
    }
}

// Types the path into the file dialog of that title once it shows and
// presses its OK.
void AnswerFileDialog(const char* pszTitle, const std::string& path)
{
    kxtest::WhenShown(pszTitle,
                      [path](HWND hDialog)
                      {
                          for (int nBox : {0x47C, 0x480})
                              if (HWND hBox = ::GetDlgItem(hDialog, nBox))
                                  ::SendMessageA(hBox, WM_SETTEXT, 0, LPARAM(path.c_str()));
                          ::PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                         LPARAM(::GetDlgItem(hDialog, IDOK)));
                      });
}

// "Save ..." and "Load ..." of the Layout menu through their file dialogs.
TEST_F(MainFrameTest, LayoutFilesGoThroughTheirFileDialogs)
{
    ASSERT_NE(m_stage.app.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE), nullptr);
    kxtest::EditorStage::Pump();
    CDvdView* pView = CDvdView::GetActiveDvdView();
    ASSERT_NE(pView, nullptr);
    CContentPanesWnd& panes = pView->GetContentPanes();
    CMyExtBarHostFrame* pHost = panes.GetHostFrame();
    auto layout = [pHost]
    {
        pHost->RecalcLayout();
        kxtest::EditorStage::Pump();
        return DumpDockLayout(pHost);
    };
    const std::string defaults = layout();
    CExtControlBar* pStrip = pHost->GetPaneBar(panes.GetDomainContent().GetStripPane());
    ASSERT_NE(pStrip, nullptr);
    ASSERT_TRUE(pStrip->DockAtFrameEdge(PANE_DOCK_LEFT, false, pHost, true));
    const std::string moved = layout();
    ASSERT_NE(moved, defaults);

    char szFolder[MAX_PATH] = "";
    ::GetCurrentDirectoryA(sizeof(szFolder), szFolder);
    const std::string saved = std::string(szFolder) + "\\moved.LAY";
    const std::string foreign = std::string(szFolder) + "\\foreign.LAY";
    // message boxes are answered and kept, with whether they show an icon
    // (the system's id of the box's icon control); the file dialogs are
    // left alone
    std::vector<bool> icons;
    kxgui::DialogAnswerer boxes(
        [&icons](HWND h)
        {
            if (::GetDlgItem(h, 0xFFFF) == nullptr)
                return 0;
            icons.push_back(::SendDlgItemMessageA(h, 0x0440, STM_GETICON, 0, 0) != 0);
            return IDOK;
        });
    AnswerFileDialog("Save layout to file", saved);
    Command(ID_LAYOUT_SAVE);
    std::ifstream in(saved, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 5), std::string("\0\x66\0\0\x65", 5));

    panes.ResetLayout();
    ASSERT_EQ(layout(), defaults);
    AnswerFileDialog("Open layout from file", saved);
    Command(ID_LAYOUT_LOAD);
    EXPECT_EQ(layout(), moved);

    // a file that is no layout never reaches the panes
    panes.ResetLayout();
    std::ofstream(foreign, std::ios::binary) << "MZ" << bytes.substr(2);
    AnswerFileDialog("Open layout from file", foreign);
    Command(ID_LAYOUT_LOAD);
    EXPECT_EQ(layout(), defaults);
    kxtest::CancelWhenShown();
    std::vector<std::string> shown;
    for (const std::string& seen : boxes.Seen())
        if (seen.back() != '|')
            shown.push_back(seen.substr(seen.find('|') + 1));
    EXPECT_EQ(shown, std::vector<std::string>{"Wrong file format"});
    EXPECT_EQ(icons, std::vector<bool>{false});
}

// "Windows..." shows the toolkit's list of open windows without its "&Save"
// button.
TEST_F(MainFrameTest, TheWindowsCommandListsTheOpenWindowsWithoutSave)
{
    ASSERT_NE(m_stage.app.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE), nullptr);
    kxtest::EditorStage::Pump();
    int nSaveShown = -1;
    kxgui::DialogAnswerer answerer(
        [&nSaveShown](HWND h)
        {
            const HWND hSave = ::GetDlgItem(h, 30301);
            nSaveShown = hSave != nullptr && ::IsWindowVisible(hSave) ? 1 : 0;
            return IDCANCEL;
        });
    Command(ID_VIEW_WINDOWS);
    EXPECT_EQ(answerer.Seen(), std::vector<std::string>{"Windows|"});
    EXPECT_EQ(nSaveShown, 0);
}

TEST_F(MainFrameTest, ACancelledCloseStoresTheSettingsAndKeepsTheLog)
{
    CDocument* pDoc = m_stage.app.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE);
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetModifiedFlag(TRUE);
    {
        kxgui::DialogAnswerer answerer(IDCANCEL);
        Frame().SendMessage(WM_CLOSE);
    }
    ASSERT_NE(m_stage.app.m_pMainWnd, nullptr);
    for (const char* pszEntry :
         {"MF_X", "MF_Y", "MF_W", "MF_H", "MF_MX", "MF_PTV", "MF_PTO", "MF_PM", "MF_MA", "MF_DT"})
        EXPECT_NE(Setting(pszEntry), -99) << pszEntry;
    HKEY hKey = nullptr;
    EXPECT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brannwick\\Kestrelux\\Quorbis\\Profiles\\Kestrelux", 0,
                              KEY_READ, &hKey),
              ERROR_SUCCESS);
    ::RegCloseKey(hKey);
    // the program runs on with its log
    EXPECT_EQ(g_pLog, static_cast<CDvdLog*>(&GetLogPane()));
    pDoc->SetModifiedFlag(FALSE);
    Frame().SendMessage(WM_CLOSE);
    EXPECT_EQ(g_pLog, nullptr);
    m_stage.app.m_pMainWnd = nullptr;
}

TEST_F(MainFrameTest, TheDestroyedFrameLeavesItsCommandProfile)
{
    const HWND hFrame = Frame().m_hWnd;
    const std::string sProfile = m_stage.app.m_pszProfileName;
    LPCTSTR pszAttached = g_CmdManager->GetWindowProfileName(hFrame);
    ASSERT_NE(pszAttached, nullptr);
    EXPECT_EQ(std::string(pszAttached), sProfile);
    {
        kxgui::DialogAnswerer answerer(IDNO);
        Frame().SendMessage(WM_CLOSE);
    }
    ASSERT_FALSE(::IsWindow(hFrame));
    m_stage.app.m_pMainWnd = nullptr;
    EXPECT_EQ(g_CmdManager->GetWindowProfileName(hFrame), nullptr);
    EXPECT_NE(g_CmdManager->GetProfile(sProfile.c_str()), nullptr);
}

TEST_F(MainFrameTest, AClickOnAToolBarButtonRunsItsCommand)
{
    CMainFrame& frame = RestoredFrame(800, 600);
    CMainFrameToolBar& tools = frame.GetToolBar();
    int nSkip = -1;
    for (int i = 0; i < tools.GetButtonsCount(); ++i)
        if (tools.GetButton(i)->GetCmdID() == ID_SKIP_BLANK_FRAMES)
            nSkip = i;
    ASSERT_GE(nSkip, 0);

    // The application handles the command; the bar sits in a dock bar.
    const bool bBefore = GetOptionSkipBlankFrames();
    kxgui::Click(tools.m_hWnd, tools.GetButton(nSkip)->GetRect().CenterPoint());
    kxtest::EditorStage::Pump();
    EXPECT_NE(GetOptionSkipBlankFrames(), bBefore);
    EXPECT_EQ((tools.GetButton(nSkip)->GetStyle() & TBBS_CHECKED) != 0, GetOptionSkipBlankFrames());
    kxgui::Click(tools.m_hWnd, tools.GetButton(nSkip)->GetRect().CenterPoint());
    kxtest::EditorStage::Pump();
    EXPECT_EQ(GetOptionSkipBlankFrames(), bBefore);
}

} // namespace
