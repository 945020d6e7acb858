// Popup menus built from menu resources and handles: item records, their
// texts and sizes, the recent-file list, the document-window list, export
// back to a menu handle and the command-UI update.
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include "framework/win/AfxMsg.h"
#include "framework/win/AfxRes.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/Menu.h"
#include "framework/win/RecentFileList.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"

#include <gtest/gtest.h>

namespace popup_menu_wnd_test
{

using MENUITEMDATA = CExtPopupMenuWnd::MENUITEMDATA;

// Resource id of the menu every test loads; as the tests expect it, it holds New, a separator,
// Open..., Help and a More sub-menu containing File.
const UINT kFileMenu = 0x7340;
// Command-manager profile that SetUp attaches the frame to; FindCommand looks commands up under
// this name.
const char* const kProfile = "popup-menu-test";

// Disables 100, handles 101, disables 104 too.
class CUpdateFrame : public CFrameWnd
{
public:
    // Both update entries in the map below route here, so commands 100 and 104 come out disabled.
    afx_msg void OnUpdateDisable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // The body is empty on purpose: having a command handler in the map is what makes command 101
    // count as enabled during the command-UI update.
    afx_msg void OnOpen() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdateFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(100, OnUpdateDisable)
ON_UPDATE_COMMAND_UI(104, OnUpdateDisable)
ON_COMMAND(101, OnOpen)
END_MESSAGE_MAP()

class PopupMenuTest : public ::testing::Test
{
protected:
    // The paint manager is installed before any item is measured. The frame must exist before the
    // profile setup, because the profile is bound to the frame's window handle.
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        m_pFrame = new CUpdateFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_pFrame->GetSafeHwnd()));
    }
    // The recent-file list belongs to the test app, so it is freed here and each test starts
    // without one. The frame is detached from the profile before it is destroyed so the profile
    // keeps no dead handle. Pumping lets the destruction messages finish before the next test.
    void TearDown() override
    {
        delete m_app.m_pRecentFileList;
        m_app.m_pRecentFileList = nullptr;
        g_CmdManager->DetachWindowFromProfile(m_pFrame->GetSafeHwnd(), true);
        m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    HWND Target() const { return m_pFrame->GetSafeHwnd(); }
    // Joins item texts with "|", writing separators as "-", so a whole menu can be compared in one
    // string, e.g. "&New|-|&Open...".
    static CString Joined(const CExtPopupMenuWnd& menu)
    {
        CString s;
        for (int i = 0; i < menu.ItemGetCount(); ++i)
        {
            const MENUITEMDATA& mi = menu.GetItemAt(i);
            s += (i > 0 ? "|" : "") + (mi.IsSeparator() ? CString("-") : mi.GetText());
        }
        return s;
    }

    // The application object whose m_pRecentFileList the menu loader reads when it fills in recent
    // files.
    CWinApp m_app{"Kestrelux"};
    CUpdateFrame* m_pFrame = nullptr;
};

TEST_F(PopupMenuTest, PopupTextSplitsIntoTextAcceleratorAndMnemonic)
{
    MENUITEMDATA mi;
    mi.SetCmdID(100);
    // The text before the tab becomes the item text and the part after it becomes the accelerator
    // text.
    EXPECT_TRUE(mi.SetPopupText("&File\tCtrl+F"));
    EXPECT_STREQ(mi.GetText(), "&File");
    EXPECT_STREQ(mi.GetAccelText(), "Ctrl+F");
    mi.UpdateMnemonic();
    EXPECT_EQ(mi.GetMnemonic(), 'F');

    // A trailing ampersand has no character after it, so no mnemonic is found.
    mi.SetPopupText("save&");
    mi.UpdateMnemonic();
    EXPECT_FALSE(mi.HasMnemonic());
    mi.SetPopupText("&open");
    mi.UpdateMnemonic();
    EXPECT_EQ(mi.GetMnemonic(), 'O'); // upper-cased

    // A default-constructed record is a separator: it ignores text and measures to the paint
    // manager's separator height with zero width.
    MENUITEMDATA separator;
    separator.SetText("ignored");
    EXPECT_STREQ(separator.GetText(), "");
    separator.MeasureItem();
    EXPECT_EQ(separator.m_nWidth, 0);
    EXPECT_EQ(separator.m_nHeight, g_PaintManager->GetSeparatorHeight());
    int l = 0, t = 0, r = 0, b = 0;
    separator.GetMargins(&l, &t, &r, &b);
    EXPECT_EQ(l + t + r + b, 3);
    EXPECT_EQ(separator.GetFullHeight(), separator.m_nHeight + 1);
}

TEST_F(PopupMenuTest, BoldItemMeasuresFromTheMenuFont)
{
    MENUITEMDATA mi;
    // The measured width is checked against the same text measured in the bold font, so the
    // expectation follows the installed font rather than a fixed pixel width.
    mi.SetCmdID(0x7FFF0001); // no command: no icon
    mi.m_hWndSpecCmdReceiver = Target();
    mi.SetStateBit(MENUITEMDATA::STATE_DEFAULT, true);
    mi.SetPopupText("&Bold item");
    mi.MeasureItem();

    HDC hDC = ::GetDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hDC, g_PaintManager->FontBold.GetSafeHandle());
    RECT rc = {0, 0, 0, 0};
    ::DrawTextA(hDC, "Bold item", -1, &rc, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(nullptr, hDC);
    const int tw = rc.right - rc.left, th = rc.bottom - rc.top;
    // The 22-pixel item height only holds while the text is no taller than 18 pixels; this assert
    // guards that assumption.
    ASSERT_LE(th, 18);
    EXPECT_EQ(mi.m_nWidth, tw + 4 + 5 + 26 + 24 + 16);
    EXPECT_EQ(mi.m_nHeight, 22);
    EXPECT_EQ(mi.m_nIconAreaWidth, 24);
}

TEST_F(PopupMenuTest, ResourceMenuDropsDoubledSeparatorsAndInsertsRecentFiles)
{
    {
        CExtPopupMenuWnd menu;
        ASSERT_TRUE(menu.LoadMenu(Target(), kFileMenu));
        // no recent-file list: nothing in its place
        EXPECT_STREQ(Joined(menu), "&New|-|&Open...|&Help|&More");
        EXPECT_STREQ(menu.GetItemAt(0).GetAccelText(), "Ctrl+N");
        // After the doubled separator is dropped, each item's stored index still matches its
        // position.
        for (int i = 0; i < menu.ItemGetCount(); ++i)
            EXPECT_EQ(menu.GetItemAt(i).m_nItemIndex, i);
        const MENUITEMDATA& more = menu.GetItemAt(4);
        ASSERT_TRUE(more.IsPopup());
        ASSERT_NE(more.GetPopup(), nullptr);
        EXPECT_EQ(more.GetPopup()->GetParentMenu(), &menu);
        EXPECT_STREQ(Joined(*more.GetPopup()), "&File");
        EXPECT_TRUE(menu.IsRoot());
        EXPECT_FALSE(more.GetPopup()->IsRoot());
    }

    // The list holds at most 4 entries and starts empty.
    m_app.m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", 4);
    {
        CExtPopupMenuWnd menu;
        ASSERT_TRUE(menu.LoadMenu(Target(), kFileMenu));
        EXPECT_STREQ(Joined(menu), "&New|-|&Open...|&Help|&More"); // an empty list
    }
    // Add puts the newest file at the top, so first.kxp, added last, becomes entry 0.
    m_app.m_pRecentFileList->Add("C:\\docs\\second.kxp");
    m_app.m_pRecentFileList->Add("C:\\docs\\first.kxp");
    CString sFirst, sSecond;
    // The expected texts come from the same abbreviation call, with a current directory of
    // C:\elsewhere and 12 characters, rather than being written out by hand.
    ASSERT_TRUE(m_app.m_pRecentFileList->GetDisplayName(sFirst, 0, "C:\\elsewhere", 12, TRUE));
    ASSERT_TRUE(m_app.m_pRecentFileList->GetDisplayName(sSecond, 1, "C:\\elsewhere", 12, TRUE));
    CExtPopupMenuWnd menu;
    ASSERT_TRUE(menu.LoadMenu(Target(), kFileMenu));
    // Entries go right after Open..., numbered &1 and &2, and are followed by a separator of their
    // own.
    EXPECT_STREQ(Joined(menu), "&New|-|&Open...|&1 " + sFirst + "|&2 " + sSecond + "|-|&Help|&More");
    EXPECT_EQ(menu.GetItemAt(3).GetCmdID(), UINT(ID_FILE_MRU_FILE1));
    EXPECT_EQ(menu.GetItemAt(4).GetCmdID(), UINT(ID_FILE_MRU_FILE1 + 1));
    // Loading also registers a command for each shown entry in the profile, with its toolbar text
    // and tooltips.
    CExtCmdItem* pCmd = g_CmdManager->FindCommand(kProfile, ID_FILE_MRU_FILE1 + 1);
    ASSERT_NE(pCmd, nullptr);
    EXPECT_STREQ(pCmd->m_sToolbarText, "Recent file 2");
    EXPECT_STREQ(pCmd->m_sTipTool, "Recent file 2 (\"" + sSecond + "\")");
    EXPECT_STREQ(pCmd->m_sTipStatus, pCmd->m_sTipTool);

    // a list with gaps: what can be shown goes right after the menu's
    // entries before it, numbered as in the list
    for (int i = 0; i < 3; ++i)
        (*m_app.m_pRecentFileList)[i].Empty();
    (*m_app.m_pRecentFileList)[3] = "C:\\docs\\fourth.kxp";
    CString sFourth;
    ASSERT_TRUE(m_app.m_pRecentFileList->GetDisplayName(sFourth, 3, "C:\\elsewhere", 12, TRUE));
    CExtPopupMenuWnd gaps;
    ASSERT_TRUE(gaps.LoadMenu(Target(), kFileMenu));
    // Only entry index 3 is left, so the single item is numbered &4 and keeps the command id for
    // that position.
    EXPECT_STREQ(Joined(gaps), "&New|-|&Open...|&4 " + sFourth + "|-|&Help|&More");
    EXPECT_EQ(gaps.GetItemAt(3).GetCmdID(), UINT(ID_FILE_MRU_FILE1 + 3));

    // an own-item menu keeps the menu's own states and leaves the list out
    CMenu handle;
    ASSERT_TRUE(handle.LoadMenu(kFileMenu));
    CExtPopupMenuWnd own;
    ASSERT_TRUE(own.UpdateFromMenuHandle(Target(), handle.GetSafeHmenu(), true, true, true));
    EXPECT_STREQ(Joined(own), "&New|-|&Open...|&Help|&More");
    EXPECT_TRUE(own.GetItemAt(0).IsOwnItem());
    // An own item carries no command-manager entry.
    EXPECT_EQ(own.GetItemAt(0).GetCmd(), nullptr);
}

// The content height of the displayed items, as the layout counts it.
int DisplayedHeight(const CExtPopupMenuWnd& menu)
{
    // Only displayed items count; a hidden item adds nothing to the sum.
    int nHeight = 0;
    for (int i = 0; i < menu.ItemGetCount(); ++i)
        if (menu.GetItemAt(i).IsDisplayed())
            nHeight += menu.GetItemAt(i).GetFullHeight();
    return nHeight;
}

TEST_F(PopupMenuTest, AMenuIsLaidOutAsSoonAsItsItemsAreBuilt)
{
    CMenu handle;
    ASSERT_TRUE(handle.LoadMenu(kFileMenu));
    CExtPopupMenuWnd own;
    ASSERT_TRUE(own.UpdateFromMenuHandle(Target(), handle.GetSafeHmenu(), true, true, true));
    // own items always show; the doubled separator went at building
    for (int i = 0; i < own.ItemGetCount(); ++i)
        EXPECT_TRUE(own.GetItemAt(i).IsDisplayed()) << i;
    EXPECT_EQ(own.m_nContentHeight, DisplayedHeight(own));
    // This lower bound rules out an unmeasured, near-zero layout.
    EXPECT_GT(own.m_nContentHeight, 4 * 20);
    const MENUITEMDATA& more = own.GetItemAt(4);
    ASSERT_NE(more.GetPopup(), nullptr);
    EXPECT_EQ(more.GetPopup()->m_nContentHeight, DisplayedHeight(*more.GetPopup()));

    // an update that meets a custom item lays the menu out again: a longer
    // accelerator text widens the content at once
    CExtPopupMenuWnd menu;
    ASSERT_TRUE(menu.LoadMenu(Target(), kFileMenu));
    // The custom callback on Help makes the next update run the layout again.
    menu.GetItemAt(3).m_pCbCustom = [](CExtPopupMenuWnd*, MENUITEMDATA*) { return true; };
    // Showing all items means every item's width counts toward the content width.
    menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_SHOW_ALL);
    menu.UpdateCmdUI();
    const int nWidthBefore = menu.m_nContentWidth;
    CExtCmdItem* pOpen = g_CmdManager->FindCommand(kProfile, 101);
    ASSERT_NE(pOpen, nullptr);
    // The accelerator text is changed on the profile's command, so the next update reads it into
    // the Open... item.
    pOpen->m_sAccelText = "Ctrl+Shift+Alt+O, then a long chord";
    menu.UpdateCmdUI();
    EXPECT_GT(menu.m_nContentWidth, nWidthBefore);
    // Open..., at index 2, is now the widest item, so the content width equals its full width.
    EXPECT_EQ(menu.m_nContentWidth, menu.GetItemAt(2).GetFullWidth());
}

TEST_F(PopupMenuTest, ExportGivesEmptyOrDeepSubMenus)
{
    CExtPopupMenuWnd menu;
    ASSERT_TRUE(menu.LoadMenu(Target(), kFileMenu));
    for (bool bDeep : {false, true})
    {
        // A shallow export leaves the More sub-menu empty, while a deep one copies its single
        // item; both have 5 top-level items.
        HMENU hMenu = menu.ExportToMenu(bDeep);
        ASSERT_NE(hMenu, nullptr);
        ASSERT_EQ(::GetMenuItemCount(hMenu), 5);
        char szText[64] = "";
        ::GetMenuStringA(hMenu, 0, szText, sizeof(szText), MF_BYPOSITION);
        // On export the text and the accelerator are joined again with a tab.
        EXPECT_STREQ(szText, "&New\tCtrl+N");
        EXPECT_EQ(::GetMenuItemID(hMenu, 2), 101u);
        HMENU hSub = ::GetSubMenu(hMenu, 4);
        ASSERT_NE(hSub, nullptr); // still alive: the parent owns it
        ASSERT_TRUE(::IsMenu(hSub));
        EXPECT_EQ(::GetMenuItemCount(hSub), bDeep ? 1 : 0);
        ::DestroyMenu(hMenu);
    }
}

TEST_F(PopupMenuTest, CmdUiUpdateFollowsTheHandlers)
{
    CExtPopupMenuWnd menu;
    ASSERT_TRUE(menu.LoadMenu(Target(), kFileMenu));
    MENUITEMDATA& help = menu.GetItemAt(3);
    // The forced bit keeps Help enabled even though no handler enables it.
    help.SetStateBit(MENUITEMDATA::STATE_FORCE_ENABLED, true);
    MENUITEMDATA& more = menu.GetItemAt(4);
    // The flags are saved so the test can show that the update leaves the sub-menu item untouched.
    const BYTE nMoreFlags = more.m_nExtraFlags;
    menu.UpdateCmdUI();
    EXPECT_FALSE(menu.GetItemAt(0).IsEnabled()); // Enable(FALSE)
    EXPECT_TRUE(menu.GetItemAt(2).IsEnabled());  // a command handler exists
    EXPECT_TRUE(help.IsEnabled());               // forced
    EXPECT_EQ(more.m_nExtraFlags, nMoreFlags);   // sub-menu items are left alone
    // the sub-menu's own item has no handler anywhere
    EXPECT_FALSE(more.GetPopup()->GetItemAt(0).IsEnabled());

    // a root menu tracked without updates keeps its states
    menu.GetItemAt(0).SetExtraBit(MENUITEMDATA::EXTRA_ENABLED, true);
    // With this flag the update leaves states alone, so the enabled bit set just before survives.
    menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_NO_CMD_UI_UPDATE);
    menu.UpdateCmdUI();
    EXPECT_TRUE(menu.GetItemAt(0).IsEnabled());
}

TEST_F(PopupMenuTest, MoreWindowsAfterNineDocuments)
{
    auto* pMdi = new CMDIFrameWnd;
    ASSERT_TRUE(pMdi->Create(nullptr, "mdi", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
    ASSERT_NE(pMdi->m_hWndMDIClient, nullptr);
    ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, pMdi->GetSafeHwnd()));
    // Twelve documents are created; the first one stays hidden and is not listed.
    CMDIChildWnd* pChildren[12] = {};
    for (int i = 0; i < 12; ++i)
    {
        CString sTitle;
        sTitle.Format("Doc %d", i);
        pChildren[i] = new CMDIChildWnd;
        ASSERT_TRUE(pChildren[i]->Create(nullptr, sTitle, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                         CFrameWnd::rectDefault, pMdi));
    }
    // the framework shows a document once it is set up; a hidden one is
    // not listed
    for (int i = 1; i < 12; ++i)
        pChildren[i]->ShowWindow(SW_SHOW);
    pMdi->ShowWindow(SW_SHOW);
    // Child 2 is activated, so only its item should be the radio one.
    pMdi->MDIActivate(pChildren[2]);
    kxgui::PumpUntilIdle();
    CWnd* pActive = pMdi->MDIGetActive();
    ASSERT_NE(pActive, nullptr);

    CExtPopupMenuWnd menu;
    ASSERT_TRUE(menu.UpdateFromMenu(nullptr));
    MENUITEMDATA first;
    // A default record is a separator, so AddMoreWindowsItems adds no separator of its own before
    // the window items.
    menu.ItemInsertRecord(-1, first, 0); // a separator: no second one
    ASSERT_TRUE(menu.AddMoreWindowsItems(pMdi));
    ASSERT_EQ(menu.ItemGetCount(), 1 + 9 + 1 + 1); // 11 visible documents
    int nRadio = 0;
    for (int i = 1; i <= 9; ++i)
    {
        const MENUITEMDATA& mi = menu.GetItemAt(i);
        // The items are numbered &1 to &9, each followed by a space.
        EXPECT_EQ(mi.GetText().Left(3), CString("&") + char('0' + i) + " ") << i;
        EXPECT_TRUE(CExtCmdItem::IsMdiWindowListCmdID(mi.GetCmdID()));
        // A window item's command id is the child's id inside the MDI client, so GetDlgItem
        // resolves it back to the child.
        HWND hChild = ::GetDlgItem(pMdi->m_hWndMDIClient, static_cast<int>(mi.GetCmdID()));
        EXPECT_EQ(mi.IsRadio(), hChild == pActive->GetSafeHwnd()) << i;
        nRadio += mi.IsRadio() ? 1 : 0;
    }
    // Exactly one item, the active document's, is marked as radio.
    EXPECT_EQ(nRadio, 1);
    EXPECT_TRUE(menu.GetItemAt(10).IsSeparator());
    EXPECT_EQ(menu.GetItemAt(11).GetCmdID(), 0xFF09u);
    EXPECT_STREQ(menu.GetItemAt(11).GetText(), "More Windows");
    // laid out at once: the window commands always show
    EXPECT_TRUE(menu.GetItemAt(1).IsDisplayed());
    EXPECT_TRUE(menu.GetItemAt(11).IsDisplayed());
    EXPECT_EQ(menu.m_nContentHeight, DisplayedHeight(menu));

    // without an MDI frame there is nothing to list
    CExtPopupMenuWnd plain;
    // A frame that is not an MDI frame has no documents to list, so the call fails.
    EXPECT_FALSE(plain.AddMoreWindowsItems(m_pFrame));
    // The MDI frame is detached from the profile before it is destroyed.
    g_CmdManager->DetachWindowFromProfile(pMdi->GetSafeHwnd());
    pMdi->DestroyWindow();
}

// A menu class may stand its own tracker in; a menu of the class reaches the
// tracker through it while it is tracked and closed.
class CCountingTrackerMenu : public CExtPopupMenuWnd
{
public:
    // Counts every call and then defers to the base tracker, so the count shows how often the menu
    // goes through this override.
    CExtPopupMenuTracker& GetTracker() const override
    {
        ++g_nCalls;
        return CExtPopupMenuWnd::GetTracker();
    }
    static int g_nCalls;
};
int CCountingTrackerMenu::g_nCalls = 0;

TEST_F(PopupMenuTest, TheTrackerIsReachedThroughTheMenu)
{
    // The counter is static, so it is reset before the test counts anything.
    CCountingTrackerMenu::g_nCalls = 0;
    auto* pMenu = new CCountingTrackerMenu;
    ASSERT_TRUE(pMenu->LoadMenu(Target(), kFileMenu));
    ASSERT_TRUE(pMenu->TrackPopupMenu(0, 50, 50));
    // While it is tracked, the menu is the tracker's top popup.
    EXPECT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), pMenu);
    const int nWhileTracking = CCountingTrackerMenu::g_nCalls;
    EXPECT_GT(nWhileTracking, 0);
    // Closing goes through the override again, so the count grows beyond what it was during
    // tracking.
    CloseActivePopupTree();
    EXPECT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), nullptr);
    EXPECT_GT(CCountingTrackerMenu::g_nCalls, nWhileTracking);
}

// A menu class may refuse the tear-off: its command target is then never
// asked for a bar.
class CNoTearOffMenu : public CExtPopupMenuWnd
{
public:
    // Refuses every tear-off, whatever the point, window or flags.
    bool OnQueryAllowTearOff(const POINT&, HWND, DWORD) override { return false; }
};

// Counts the tear-off messages that reach the target window.
int g_nTearOffNotices = 0;

// Counts only the tear-off message; every message, counted or not, still goes to the default
// procedure.
LRESULT CALLBACK TearOffTargetProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CExtPopupMenuWnd::g_nMsgTearOff)
        ++g_nTearOffNotices;
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

TEST_F(PopupMenuTest, ATearOffStartsOnlyWhereTheMenuAllowsIt)
{
    const HWND hWndTarget = kxgui::CreateTestWindow(200, 100, "tear-off target", TearOffTargetProc);
    ASSERT_NE(hWndTarget, nullptr);
    g_nTearOffNotices = 0;
    CExtPopupMenuWnd allowing;
    ASSERT_TRUE(allowing.CreatePopupMenu(hWndTarget));
    allowing.DoTearOff();
    EXPECT_EQ(g_nTearOffNotices, 1); // asked, and no bar given: that is all
    CNoTearOffMenu refusing;
    ASSERT_TRUE(refusing.CreatePopupMenu(hWndTarget));
    refusing.DoTearOff();
    // The count is unchanged because the refusing menu never sends the message.
    EXPECT_EQ(g_nTearOffNotices, 1);
    ::DestroyWindow(hWndTarget);
}

// Every edit item of a menu gets its own edit window when the menu shows,
// whatever pointer its record carried before.
TEST_F(PopupMenuTest, EveryEditItemGetsANewEditWhenTheMenuShows)
{
    // A stage window with a fixed background colour that the popup is owned by.
    kxtest::PopupStage stage(RGB(200, 220, 240));
    CString sFirst = "one", sSecond = "two";
    CWnd stale; // a window object that is no edit and has no window
    auto* pMenu = new CExtPopupMenuWnd;
    ASSERT_TRUE(pMenu->CreatePopupMenu(stage.Hwnd()));
    ASSERT_TRUE(pMenu->ItemInsertCommand(200, -1, "First:"));
    ASSERT_TRUE(pMenu->ItemInsertCommand(201, -1, "Second:"));
    CString* targets[2] = {&sFirst, &sSecond};
    for (int i = 0; i < 2; ++i)
    {
        MENUITEMDATA& mi = pMenu->GetItemAt(i);
        mi.m_pInplaceEditStr = targets[i];
        mi.m_nInplaceEditWidth = 80;
        // A stale pointer is stored so the test can show it gets replaced rather than reused.
        mi.m_pInplaceEditWnd = &stale;
    }
    ASSERT_TRUE(
        pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION | CExtPopupMenuWnd::TRACK_SHOW_ALL, 100, 120));
    // The wait lets the menu finish showing, which is when the edit windows are created.
    ASSERT_TRUE(kxtest::WaitForPopupAnimations());
    for (int i = 0; i < 2; ++i)
    {
        CWnd* pEdit = pMenu->GetItemAt(i).m_pInplaceEditWnd;
        ASSERT_NE(pEdit, &stale) << i;
        ASSERT_NE(pEdit, nullptr) << i;
        EXPECT_TRUE(::IsWindow(pEdit->GetSafeHwnd())) << i;
        EXPECT_EQ(::GetParent(pEdit->GetSafeHwnd()), pMenu->GetSafeHwnd()) << i;
    }
    // Showing the menu focuses no item until one is set.
    EXPECT_EQ(pMenu->ItemFocusedGet(), -1);
    pMenu->ItemFocusSet(1, false, true);
    EXPECT_EQ(pMenu->ItemFocusedGet(), 1);
    CloseActivePopupTree();
    kxgui::PumpUntilIdle();
}

} // namespace
