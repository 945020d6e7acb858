// The default edit of a menu item under a tracked menu: committing,
// abandoning, validation, closing keys, no context menu and the
// delete-selection message.
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace popup_menu_inplace_edit_test
{

using CInPlaceEditWnd = CExtPopupMenuWnd::CInPlaceEditWnd;

// Rejects every text holding an 'x'.
bool RejectX(CInPlaceEditWnd*, LPARAM, LPCTSTR, LPCTSTR lpszNew)
{
    return strchr(lpszNew, 'x') == nullptr;
}

bool RejectAll(CInPlaceEditWnd*, LPARAM, LPCTSTR, LPCTSTR)
{
    return false;
}

// What the committer and the message hook were handed.
struct Calls
{
    LPARAM Cookie = 0;
    CString Committed;
    int Commits = 0;
    std::vector<UINT> Hooked;
};

void RecordCommit(CInPlaceEditWnd*, LPARAM lCookie, LPCTSTR lpszText)
{
    auto* pCalls = reinterpret_cast<Calls*>(lCookie);
    pCalls->Cookie = lCookie;
    pCalls->Committed = lpszText;
    ++pCalls->Commits;
}

// Handles every 'z' typed itself, answering 77; the edit never sees it.
bool EatZ(LRESULT* pResult, UINT message, WPARAM wParam, LPARAM, CInPlaceEditWnd*, LPARAM lCookie)
{
    auto* pCalls = reinterpret_cast<Calls*>(lCookie);
    pCalls->Hooked.push_back(message);
    if (message != WM_CHAR || wParam != 'z')
        return false;
    *pResult = 77;
    return true;
}

// Counts the keys that reach it.
class CKeyCountingMenu : public CExtPopupMenuWnd
{
public:
    bool OnKeyDown(UINT nVirtualKey, UINT nRepeat, UINT nFlags, bool& bPassOn) override
    {
        ++m_nKeys;
        return CExtPopupMenuWnd::OnKeyDown(nVirtualKey, nRepeat, nFlags, bPassOn);
    }
    bool IsRightToLeft() const override { return m_bRightToLeft || CExtPopupMenuWnd::IsRightToLeft(); }
    int m_nKeys = 0;
    bool m_bRightToLeft = false;
};

class PopupMenuInplaceEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        CExtPopupMenuWnd::g_bCollapseRarelyUsed = false;
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "edits", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
        m_pFrame->ShowWindow(SW_SHOW);
        kxgui::Activate(m_pFrame->GetSafeHwnd());
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        CloseActivePopupTree();
        CExtPopupMenuWnd::g_bCollapseRarelyUsed = true;
        m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // A tracked menu whose second item edits m_sTarget; its edit shown and
    // focused.
    CInPlaceEditWnd* TrackWithEdit(CInPlaceEditWnd::pCbValidate pValidate = nullptr, bool bFocusEdit = true)
    {
        m_pMenu = new CKeyCountingMenu;
        m_pMenu->m_bRightToLeft = m_bRightToLeft;
        if (!m_pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()) || !m_pMenu->ItemInsertCommand(100, -1, "First") ||
            !m_pMenu->ItemInsertCommand(101, -1, "Name:"))
            return nullptr;
        CExtPopupMenuWnd::MENUITEMDATA& mi = m_pMenu->GetItemAt(1);
        mi.m_pInplaceEditStr = &m_sTarget;
        mi.m_nInplaceEditWidth = 100;
        mi.m_nInplaceParams[0] = reinterpret_cast<DWORD_PTR>(pValidate);
        mi.m_nInplaceParams[1] = reinterpret_cast<DWORD_PTR>(m_pCommit);
        mi.m_nInplaceParams[2] = reinterpret_cast<DWORD_PTR>(m_pMsgHook);
        mi.m_nInplaceParams[3] = reinterpret_cast<DWORD_PTR>(&m_calls);
        if (!m_pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 100, 120))
            return nullptr;
        if (!kxtest::WaitForPopupAnimations())
        {
            ADD_FAILURE() << "the popup animations never ended";
            return nullptr;
        }
        auto* pEdit = dynamic_cast<CInPlaceEditWnd*>(m_pMenu->GetItemAt(1).m_pInplaceEditWnd);
        if (pEdit == nullptr || !bFocusEdit)
            return pEdit;
        m_pMenu->ItemFocusSet(1, false, true);
        pEdit->ShowWindow(SW_SHOW);
        pEdit->SetFocus();
        kxgui::PumpUntilIdle();
        return pEdit;
    }
    static CString TextOf(CWnd* pWnd)
    {
        CString s;
        pWnd->GetWindowText(s);
        return s;
    }

    CWinApp m_app{"Kestrelux"};
    CFrameWnd* m_pFrame = nullptr;
    CKeyCountingMenu* m_pMenu = nullptr;
    CString m_sTarget = "old";
    // Set before TrackWithEdit.
    CInPlaceEditWnd::pCbCommit m_pCommit = nullptr;
    CInPlaceEditWnd::pCbMsgHook m_pMsgHook = nullptr;
    bool m_bRightToLeft = false;
    Calls m_calls;
};

// The repeat filter keeps the time of the last key let through from one
// tree to the next; keys into a menu item's edit are never held back.
TEST_F(PopupMenuInplaceEditTest, TheRepeatFilterSpansTreesButNeverHoldsBackTheEdit)
{
    ExtTestHooks().pfnClock = kxtest::FakeClock;
    auto after = [](int nMs) { kxtest::FakeClockNow() += nMs * CLOCKS_PER_SEC / 1000; };
    after(1000);
    auto* pFirst = new CKeyCountingMenu;
    ASSERT_TRUE(pFirst->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
    ASSERT_TRUE(pFirst->ItemInsertCommand(100, -1, "Only"));
    ASSERT_TRUE(pFirst->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 120));
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";
    EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_DOWN, 1), 1);
    EXPECT_EQ(pFirst->m_nKeys, 1);
    CloseActivePopupTree();

    CInPlaceEditWnd* pEdit = TrackWithEdit(nullptr, false);
    ASSERT_NE(pEdit, nullptr);
    after(10);
    EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_DOWN, 1), 1);
    EXPECT_EQ(m_pMenu->m_nKeys, 0) << "a key 10 ms after the last tree's passed";
    after(15);
    EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_DOWN, 1), 1);
    EXPECT_EQ(m_pMenu->m_nKeys, 1);
    // a clock that went back (wrapped, or another clock) holds nothing back
    after(-100);
    EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_UP, 1), 1);
    EXPECT_EQ(m_pMenu->m_nKeys, 2);

    m_pMenu->ItemFocusSet(1, false, true);
    pEdit->ShowWindow(SW_SHOW);
    pEdit->SetFocus();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(::GetFocus(), pEdit->GetSafeHwnd());
    after(10);
    CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, 'A', 1);
    EXPECT_EQ(m_pMenu->m_nKeys, 3);
    after(1000);
    ExtTestHooks().pfnClock = nullptr;
}

unsigned long long g_nElapsedMs = 0;
clock_t ClockAtElapsed()
{
    return CExtPopupAnimation::ClockFromElapsed(g_nElapsedMs);
}

// The popups' clock wraps after 2^31 ms of the process: a quick repeat
// across the wrap is still eaten, and keys further apart still reach the
// menu on either side of it.
TEST_F(PopupMenuInplaceEditTest, TheRepeatFilterMeasuresAcrossTheClocksWrap)
{
    const unsigned long long k2p31 = 1ull << 31, k2p32 = 1ull << 32;
    m_pMenu = new CKeyCountingMenu;
    ASSERT_TRUE(m_pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
    ASSERT_TRUE(m_pMenu->ItemInsertCommand(100, -1, "First"));
    ASSERT_TRUE(m_pMenu->ItemInsertCommand(101, -1, "Second"));
    ASSERT_TRUE(m_pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION, 300, 120));
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";

    ExtTestHooks().pfnClock = ClockAtElapsed;
    const struct
    {
        unsigned long long ElapsedMs;
        int KeysAfter;
    } keys[] = {
        {k2p31 - 5, 1},  // just before the wrap
        {k2p31 + 5, 1},  // 10 ms later, across it: a repeat
        {k2p31 + 30, 2}, // 35 ms after the last key let through
        {k2p31 + 45, 2}, // 15 ms later
        {k2p32 - 5, 3},  // 24.8 days on
        {k2p32 + 5, 3},  // 10 ms later, across 2^32
        {k2p32 + 25, 4},
    };
    for (const auto& key : keys)
    {
        g_nElapsedMs = key.ElapsedMs;
        EXPECT_EQ(CExtPopupMenuTracker::KeyboardHookProc(HC_ACTION, VK_DOWN, 1), 1);
        EXPECT_EQ(m_pMenu->m_nKeys, key.KeysAfter) << "at " << key.ElapsedMs << " ms";
    }
    ExtTestHooks().pfnClock = nullptr;
}

TEST_F(PopupMenuInplaceEditTest, AClickOnAnEditItemInContextHelpTrackingClosesTheMenus)
{
    m_pMenu = new CKeyCountingMenu;
    ASSERT_TRUE(m_pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
    ASSERT_TRUE(m_pMenu->ItemInsertCommand(100, -1, "First"));
    ASSERT_TRUE(m_pMenu->ItemInsertCommand(101, -1, "Name:"));
    CExtPopupMenuWnd::MENUITEMDATA& mi = m_pMenu->GetItemAt(1);
    mi.m_pInplaceEditStr = &m_sTarget;
    mi.m_nInplaceEditWidth = 100;
    ASSERT_TRUE(
        m_pMenu->TrackPopupMenu(CExtPopupMenuWnd::TRACK_NO_ANIMATION | CExtPopupMenuWnd::TRACK_HELP_MODE, 100, 120));
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";
    CWnd* pEdit = m_pMenu->GetItemAt(1).m_pInplaceEditWnd;
    ASSERT_NE(pEdit, nullptr);
    const HWND hWndEdit = pEdit->GetSafeHwnd();
    CRect rcItem;
    m_pMenu->ItemGetRect(1, rcItem);
    bool bPassOn = false;
    EXPECT_TRUE(m_pMenu->OnMouseClick(WM_LBUTTONDOWN, rcItem.CenterPoint(), bPassOn));
    EXPECT_TRUE(m_pMenu->OnMouseClick(WM_LBUTTONUP, rcItem.CenterPoint(), bPassOn));
    kxgui::PumpUntilIdle();
    // no edit came up: the menus are gone
    EXPECT_FALSE(::IsWindow(hWndEdit) && ::IsWindowVisible(hWndEdit));
    EXPECT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), nullptr);
}

TEST_F(PopupMenuInplaceEditTest, EnterAssignsTheTextAndClosesTheMenu)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(TextOf(pEdit), "old");
    EXPECT_EQ(pEdit->GetStyle() & (WS_BORDER | WS_VISIBLE | ES_AUTOHSCROLL), WS_VISIBLE | ES_AUTOHSCROLL);
    pEdit->SetWindowText("new");
    pEdit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_sTarget, "new");
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
}

TEST_F(PopupMenuInplaceEditTest, EscapeKeepsTheTargetAndShowsItAgain)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("changed");
    pEdit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsPopupTrackingActive());
    EXPECT_EQ(m_sTarget, "old");
    EXPECT_EQ(TextOf(pEdit), "old");
    EXPECT_FALSE(pEdit->IsWindowVisible());
    // the keyboard is the menu's again, on the same item
    EXPECT_EQ(::GetFocus(), m_pMenu->GetSafeHwnd());
    EXPECT_EQ(m_pMenu->ItemFocusedGet(), 1);
}

TEST_F(PopupMenuInplaceEditTest, EnterWithARejectedTextKeepsTheTargetButClosesTheMenu)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit(RejectX);
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("xyz");
    pEdit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_sTarget, "old");
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
}

TEST_F(PopupMenuInplaceEditTest, EnterHandsTheTextToTheCommitterInsteadOfAssigningIt)
{
    m_pCommit = RecordCommit;
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("");
    pEdit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_calls.Commits, 1);
    EXPECT_EQ(m_calls.Cookie, reinterpret_cast<LPARAM>(&m_calls));
    EXPECT_EQ(m_calls.Committed, "");
    EXPECT_EQ(m_sTarget, "old");
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
}

TEST_F(PopupMenuInplaceEditTest, TheMessageHookAnswersBeforeTheEdit)
{
    m_pMsgHook = EatZ;
    CInPlaceEditWnd* pEdit = TrackWithEdit(RejectX);
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("ab");
    pEdit->SetSel(2, 2);
    m_calls.Hooked.clear();
    EXPECT_EQ(pEdit->SendMessage(WM_CHAR, 'z', 1), 77);
    EXPECT_EQ(TextOf(pEdit), "ab");
    pEdit->SendMessage(WM_CHAR, 'c', 1);
    EXPECT_EQ(TextOf(pEdit), "abc");
    EXPECT_EQ(std::count(m_calls.Hooked.begin(), m_calls.Hooked.end(), static_cast<UINT>(WM_CHAR)), 2);
}

TEST_F(PopupMenuInplaceEditTest, TheEditStartsSelectedWithoutBorderAndMirroredInARightToLeftMenu)
{
    for (bool bRightToLeft : {false, true})
    {
        m_bRightToLeft = bRightToLeft;
        CInPlaceEditWnd* pEdit = TrackWithEdit(nullptr, false);
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(pEdit->GetStyle() & ~WS_CLIPSIBLINGS, static_cast<DWORD>(WS_CHILD | ES_AUTOHSCROLL));
        EXPECT_EQ((pEdit->GetExStyle() & WS_EX_LAYOUTRTL) != 0, bRightToLeft);
        EXPECT_EQ(reinterpret_cast<HFONT>(pEdit->SendMessage(WM_GETFONT)),
                  static_cast<HFONT>(g_PaintManager->FontNormal.GetSafeHandle()));
        int nStart = -1, nEnd = -1;
        pEdit->GetSel(nStart, nEnd);
        EXPECT_EQ(nStart, 0);
        EXPECT_EQ(nEnd, 3);
        EXPECT_FALSE(pEdit->SendMessage(EM_CANUNDO));
        if (!bRightToLeft)
        {
            // the non-client frame: one pixel left and top, two below
            CRect rcWnd, rcClient;
            pEdit->GetWindowRect(&rcWnd);
            pEdit->GetClientRect(&rcClient);
            pEdit->ClientToScreen(&rcClient);
            EXPECT_EQ(rcClient.left - rcWnd.left, 1);
            EXPECT_EQ(rcClient.top - rcWnd.top, 1);
            EXPECT_EQ(rcWnd.right - rcClient.right, 0);
            EXPECT_EQ(rcWnd.bottom - rcClient.bottom, 2);
        }
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

TEST_F(PopupMenuInplaceEditTest, AKeyWithAltHeldClosesTheMenuInsteadOfEditing)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("abc");
    pEdit->SetSel(0, 0);
    kxgui::InputScript().KeyDown(VK_MENU).Send();
    ASSERT_NE(::GetAsyncKeyState(VK_MENU) & 0x8000, 0) << "the Alt key never went down";
    // Delete with Alt held deletes nothing
    EXPECT_EQ(pEdit->SendMessage(WM_KEYDOWN, VK_DELETE, 0), 0);
    EXPECT_EQ(TextOf(pEdit), "abc");
    kxgui::InputScript().KeyUp(VK_MENU).Send();
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(m_sTarget, "old");
}

TEST_F(PopupMenuInplaceEditTest, RejectedKeystrokeRestoresTextAndSelection)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit(RejectX);
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("abc");
    pEdit->SetSel(1, 2);
    pEdit->SendMessage(WM_CHAR, 'x', 1);
    EXPECT_EQ(TextOf(pEdit), "abc");
    int nStart = 0, nEnd = 0;
    pEdit->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, 1);
    EXPECT_EQ(nEnd, 2);
    EXPECT_FALSE(pEdit->SendMessage(EM_CANUNDO));
    pEdit->SendMessage(WM_CHAR, 'y', 1);
    EXPECT_EQ(TextOf(pEdit), "ayc");
    // Enter is not typed
    pEdit->SendMessage(WM_CHAR, 13, 1);
    EXPECT_EQ(TextOf(pEdit), "ayc");
}

TEST_F(PopupMenuInplaceEditTest, DeleteSelectionMessageBypassesTheValidator)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit(RejectAll);
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("abc");
    pEdit->SetSel(1, 1);
    pEdit->SendMessage(CInPlaceEditWnd::g_nMsgDeleteSelection);
    EXPECT_EQ(TextOf(pEdit), "ac");
    pEdit->SetSel(2, 2);
    pEdit->SendMessage(CInPlaceEditWnd::g_nMsgDeleteSelection);
    EXPECT_EQ(TextOf(pEdit), "ac");
    pEdit->SendMessage(CInPlaceEditWnd::g_nMsgSelectAll);
    pEdit->SendMessage(CInPlaceEditWnd::g_nMsgDeleteSelection);
    EXPECT_EQ(TextOf(pEdit), "");
}

TEST_F(PopupMenuInplaceEditTest, RightClickOpensNothing)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    for (UINT nMsg : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU})
        EXPECT_EQ(pEdit->SendMessage(nMsg, 0, 0), 0) << nMsg;
    kxgui::PumpUntilIdle();
    EXPECT_EQ(::FindWindowA("#32768", nullptr), nullptr);
    EXPECT_TRUE(IsPopupTrackingActive());
    EXPECT_EQ(pEdit->SendMessage(WM_GETDLGCODE), DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTTAB);
}

TEST_F(PopupMenuInplaceEditTest, AltClosesTheMenu)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("typed");
    pEdit->SendMessage(WM_KEYDOWN, VK_MENU, 0);
    EXPECT_TRUE(IsPopupTrackingActive()); // the close is posted
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(m_sTarget, "old");
}

TEST_F(PopupMenuInplaceEditTest, ScreenshotOfAnItemHostingTheEdit)
{
    CInPlaceEditWnd* pEdit = TrackWithEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("Kestrel");
    m_pMenu->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(kxgui::SaveArtifact(kxgui::CaptureScreen(m_pMenu->GetSafeHwnd(), false), "popup_menu_inplace_edit.png")
                     .empty());
}

} // namespace
