// A tracked popup menu's highlight and input: keyboard order and mnemonics,
// command delivery, sub-menus opened by delay and by key, status prompts,
// scrolling and expand-on-hover timers, and roots that close themselves.
#include "framework/win/AfxMsg.h"
#include "framework/win/AfxRes.h"
#include "framework/win/Controls.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupColorMenuWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtSoundPlayer.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"
#include "tests/support/toolkit/ExtMessageCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace popup_menu_input_test
{
// While set, freed blocks are overwritten, so that a popup menu read after
// its deletion fails visibly instead of reading stale members.
bool g_bPoisonFreedBlocks = false;
} // namespace

// Replaces the global delete for the whole test program. While the flag is set, each freed block
// is filled with a fixed byte over the size _msize reports, and only then freed. This relies on
// every block coming from the C runtime heap, because both _msize and free are used on it.
void operator delete(void* p) noexcept
{
    // Deleting null must do nothing, and _msize would fail on a null pointer, so return before
    // either is reached.
    if (p == nullptr)
        return;
    // Only RootsClosingThemselvesReadNothingAfterwards turns the flag on, and it turns it off
    // again at its end, so other tests free memory in the ordinary way.
    if (popup_menu_input_test::g_bPoisonFreedBlocks)
        std::memset(p, 0xDD, _msize(p));
    std::free(p);
}

// The sized form ignores the size and forwards, so sized deletes are poisoned the same way and the
// block size always comes from _msize.
void operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}

namespace popup_menu_input_test
{

using MENUITEMDATA = CExtPopupMenuWnd::MENUITEMDATA;

// The command profile that SetUp binds to the frame and that tests look commands up in or register
// commands into.
const char* const kProfile = "popup-input-test";

// Records what the menus send and post to their command target.
class CTargetFrame : public CFrameWnd
{
public:
    // The low word of each WM_COMMAND's wParam, in arrival order; these never reach the frame's
    // own command routing.
    std::vector<UINT> m_commands;
    // The wParam of each WM_SETMESSAGESTRING, in arrival order; StatusPromptsFollowTheHighlight
    // reads only the last one.
    std::vector<UINT> m_prompts;
    // Counts of the next and previous hand-over messages; RightOnACommandHandsOverToTheMenuBar
    // resets both before each layout.
    int m_nPopupNext = 0;
    int m_nPopupPrev = 0;
    // The code of each covering notice. CoveringNoticesSeeTheItemTheyTellOf expects 0 as the
    // highlight leaves an item and 1 as it reaches one.
    std::vector<int> m_coveringCodes;
    // the sending menu's highlighted index when each notice came
    std::vector<int> m_coveringFocus;
    // Counts wheel messages that reach the frame; the message still goes on to the base class.
    int m_nWheels = 0;
    // When set, the frame answers an edit request with an edit object that
    // has no window, as an owner whose own edit could not be made.
    bool m_bEditsWithoutWindow = false;
    // When set, the frame answers an edit request with an edit of its own
    // that is shown from the start.
    bool m_bOwnShownEdits = false;
    // When set, the frame closes the menus when an item comes to be
    // highlighted, as an owner ending the menus from its notice.
    bool m_bCloseOnCovering = false;
    // When set, system commands are recorded (command, lParam) and go no
    // further, so that a close command leaves the frame standing.
    bool m_bKeepSysCommands = false;
    // Filled only while m_bKeepSysCommands is set.
    std::vector<std::pair<UINT, LPARAM>> m_sysCommands;

protected:
    // WM_COMMAND and, while kept, WM_SYSCOMMAND are recorded and answered with 0 without reaching
    // CFrameWnd, so no handler runs and a close command leaves the frame standing. Edit requests
    // handled here also return early. Every other message is recorded where it applies and then
    // passed to the base.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
        {
            m_commands.push_back(LOWORD(wParam));
            return 0;
        }
        if (message == WM_SYSCOMMAND && m_bKeepSysCommands)
        {
            m_sysCommands.emplace_back(UINT(wParam), lParam);
            return 0;
        }
        if (message == WM_MOUSEWHEEL)
            ++m_nWheels;
        // Creates a visible child edit of the requesting popup, in the rectangle the request
        // gives. On success the edit is handed over through the request's out pointer. On failure
        // it is deleted, the out pointer is left as it was, and the popup keeps its own handling.
        if (message == CExtPopupMenuWnd::g_nMsgCreateInplaceEdit && m_bOwnShownEdits)
        {
            const auto* pRequest = reinterpret_cast<CExtPopupMenuWnd::InplaceEditRequest_t*>(wParam);
            auto* pEdit = new CEdit;
            if (pEdit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, pRequest->m_rcEdit, pRequest->m_pPopup, 0x7100))
                *pRequest->m_ppEditWnd = pEdit;
            else
                delete pEdit;
            return 0;
        }
        // A CWnd made with new but never created, so the popup receives an edit object whose
        // GetSafeHwnd is null.
        if (message == CExtPopupMenuWnd::g_nMsgCreateInplaceEdit && m_bEditsWithoutWindow)
        {
            *reinterpret_cast<CExtPopupMenuWnd::InplaceEditRequest_t*>(wParam)->m_ppEditWnd = new CWnd;
            return 0;
        }
        if (message == WM_SETMESSAGESTRING)
            m_prompts.push_back(static_cast<UINT>(wParam));
        else if (message == CExtPopupMenuWnd::g_nMsgPopupNext)
            ++m_nPopupNext;
        else if (message == CExtPopupMenuWnd::g_nMsgPopupPrev)
            ++m_nPopupPrev;
        else if (message == CExtPopupMenuWnd::g_nMsgItemCoveringNotification)
        {
            const auto* pNotice = reinterpret_cast<CExtPopupMenuWnd::ItemCoveringNotice*>(wParam);
            m_coveringCodes.push_back(pNotice->m_nCode);
            // -100 marks a notice that carries no popup, so it cannot be confused with -1, which
            // means no highlight.
            m_coveringFocus.push_back(pNotice->m_pPopup != nullptr ? pNotice->m_pPopup->ItemFocusedGet() : -100);
            // Only the reaching notice closes the menus. The flag is cleared before the close, so
            // a notice raised while the menus close does not start a second close. The tests also
            // read the cleared flag as proof that an item was highlighted.
            if (m_bCloseOnCovering && pNotice->m_nCode == CExtPopupMenuWnd::ItemCoveringNotice::CODE_COVERED)
            {
                m_bCloseOnCovering = false;
                CloseActivePopupTree();
            }
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts the "MenuCommand" entries among the recorded sounds; for example, a list holding it once
// among other sounds gives 1.
int CommandSounds(kxtest::SoundRecorder& sounds)
{
    const std::vector<std::string> played = sounds.Played();
    return static_cast<int>(std::count(played.begin(), played.end(), "MenuCommand"));
}

// Shows the scroll offset and the expand-hover counter.
class CProbeMenu : public CExtPopupMenuWnd
{
public:
    // These accessors expose two protected members of the base menu for reading in tests.
    int ScrollOffset() const { return m_nDyScrollOffset; }
    int HoverCounter() const { return m_nExpandHoverCounter; }
};

// Scans the items' state flags instead of asking for the focused index, so the result is what the
// item data marks as highlighted. It returns the first such index, or -1 when none is marked or
// the menu is empty.
int Highlighted(const CExtPopupMenuWnd& menu)
{
    for (int i = 0; i < menu.ItemGetCount(); ++i)
        if ((menu.GetItemAt(i).m_nStateFlags & MENUITEMDATA::STATE_HIGHLIGHTED) != 0)
            return i;
    return -1;
}

class PopupMenuInputTest : public ::testing::Test
{
protected:
    // The animation kind was saved in m_nOldAnimationKind when the fixture was built, before this
    // change, and TearDown restores it. The profile is set up for the frame's window, so menus
    // created on that window resolve their commands through kProfile.
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        m_pFrame = new CTargetFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "input", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        m_pFrame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, m_pFrame->GetSafeHwnd()));
        m_pSounds = std::make_unique<kxtest::SoundRecorder>();
        // sub-menus open at once, so that their keys are not held back
        CExtPopupBaseWnd::g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    }
    // Menus are closed and the queue drained before the profile is detached and the frame
    // destroyed, so popups that still target the frame are gone first. The globals are reset here
    // too, in case a test stopped early with them still changed.
    void TearDown() override
    {
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
        m_pSounds.reset();
        CExtPopupBaseWnd::g_nDefaultAnimationKind = m_nOldAnimationKind;
        CExtToolControlBar::g_bMenuTracking = false;
        g_CmdManager->DetachWindowFromProfile(m_pFrame->GetSafeHwnd(), true);
        m_pFrame->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    HWND Target() const { return m_pFrame->GetSafeHwnd(); }

    // A new root menu: own items "&Alpha" 10, "&Beta" 11, separator, "B&ravo"
    // 12, disabled "&Delta" 13, sub-menu "&Sub" with "&One" 20 and "&Two" 21.
    CExtPopupMenuWnd* NewMenu()
    {
        // The items get indices 0 Alpha, 1 Beta, 2 separator, 3 Bravo, 4 Delta and 5 Sub.
        // ItemEnable(4) and ItemGetPopup(5) depend on this order.
        auto* pMenu = new CExtPopupMenuWnd;
        pMenu->CreatePopupMenu(Target());
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        pMenu->ItemInsertCommand(11, -1, "&Beta");
        pMenu->ItemInsertCommand(0);
        pMenu->ItemInsertCommand(12, -1, "B&ravo");
        pMenu->ItemInsertCommand(13, -1, "&Delta");
        pMenu->ItemEnable(4, false);
        pMenu->ItemInsertCommand(CExtPopupMenuWnd::CMD_POPUP, -1, "&Sub");
        CExtPopupMenuWnd* pSub = pMenu->ItemGetPopup(5);
        pSub->ItemInsertCommand(20, -1, "&One");
        pSub->ItemInsertCommand(21, -1, "&Two");
        return pMenu;
    }
    // TRACK_NO_ANIMATION is always added to the caller's flags, and the menu opens at (60, 60).
    // The chosen command is written to pResult when one is passed. Tracking, pumping and waiting
    // until shown happen in that order, so key input sent afterwards is not held back.
    bool Track(CExtPopupMenuWnd* pMenu, DWORD dwFlags = 0, UINT* pResult = nullptr)
    {
        const bool bTracked = pMenu->TrackPopupMenu(dwFlags | CExtPopupMenuWnd::TRACK_NO_ANIMATION, 60, 60, nullptr,
                                                    nullptr, nullptr, pResult);
        kxgui::PumpUntilIdle();
        WaitUntilShown(pMenu);
        return bTracked;
    }
    // Input waits until a menu has finished appearing; that takes timer
    // messages, so wait for them rather than only for an idle queue.
    static void WaitUntilShown(CExtPopupMenuWnd* pMenu)
    {
        // The wait ends only when this menu's own animation has finished and the tracker reports
        // no popup still animating, for example a sub-menu that opened during tracking.
        EXPECT_TRUE(kxgui::PumpUntil(
            [pMenu]
            { return pMenu->m_animation.Finished && CExtPopupMenuTracker::Instance().GetAnimatingPopup() == nullptr; }))
            << "the menu to finish appearing";
    }
    // Calls OnKeyDown directly instead of posting a key, so the key is handled before this
    // function returns. The pass-on flag it sets is thrown away.
    static bool Key(CExtPopupMenuWnd* pMenu, UINT nKey)
    {
        bool bPassOn = false;
        return pMenu->OnKeyDown(nKey, 1, 0, bPassOn);
    }
    // True while the tracker still has a top popup. Tests read false as all menus being closed.
    static bool IsTracked() { return CExtPopupMenuTracker::Instance().GetTopPopup() != nullptr; }
    // Tracks "&Alpha" 10 and the edit item "&Name:" 11, whose edit the owner
    // makes and shows at once; the edit, or null when it is not shown.
    CWnd* TrackWithOwnShownEdit(CExtPopupMenuWnd*& pMenu)
    {
        // The flag stays set for the rest of the test, so any later edit request is also answered
        // with a shown edit.
        m_pFrame->m_bOwnShownEdits = true;
        pMenu = new CExtPopupMenuWnd;
        pMenu->CreatePopupMenu(Target());
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        pMenu->ItemInsertCommand(11, -1, "&Name:");
        // The reference is used before Track, while no window exists yet. Item 1 becomes an edit
        // item bound to m_sEditTarget, 60 pixels wide.
        MENUITEMDATA& mi = pMenu->GetItemAt(1);
        mi.m_pInplaceEditStr = &m_sEditTarget;
        mi.m_nInplaceEditWidth = 60;
        if (!Track(pMenu))
            return nullptr;
        // Returns null unless the edit has a window and that window is visible, so callers can
        // tell a shown edit from one that failed to appear.
        CWnd* pEdit = pMenu->GetItemAt(1).m_pInplaceEditWnd;
        return pEdit != nullptr && pEdit->GetSafeHwnd() != nullptr && pEdit->IsWindowVisible() ? pEdit : nullptr;
    }

    // Declared first, so the application object is built before every other member and destroyed
    // after them.
    CWinApp m_app{"Kestrelux"};
    CTargetFrame* m_pFrame = nullptr;
    std::unique_ptr<kxtest::SoundRecorder> m_pSounds;
    CString m_sEditTarget = "text";
    // Read while the fixture is being built, which is before SetUp overwrites the global.
    const int m_nOldAnimationKind = CExtPopupBaseWnd::g_nDefaultAnimationKind;
};

TEST_F(PopupMenuInputTest, ArrowsWrapAndSkipSeparatorsAndDisabledItems)
{
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    // Nothing is highlighted at first, so the first Down lands on 0. Down from 1 skips separator 2
    // and lands on 3. Down from 3 skips disabled 4 and lands on 5. Down from 5 wraps to 0, and Up
    // from 0 wraps to 5.
    const struct
    {
        UINT nKey;
        int nExpected;
    } steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_DOWN, 3}, {VK_DOWN, 5}, {VK_DOWN, 0},
                 {VK_UP, 5},   {VK_UP, 3},   {VK_UP, 1},   {VK_UP, 0},   {VK_UP, 5}};
    for (const auto& step : steps)
    {
        Key(pMenu, step.nKey);
        EXPECT_EQ(Highlighted(*pMenu), step.nExpected) << step.nKey;
    }

    CloseActivePopupTree();
    kxgui::PumpUntilIdle();
    // With one selectable item and a separator, wrapping in either direction lands back on item 0.
    CExtPopupMenuWnd* pSingle = new CExtPopupMenuWnd;
    pSingle->CreatePopupMenu(Target());
    pSingle->ItemInsertCommand(10, -1, "Only");
    pSingle->ItemInsertCommand(0);
    ASSERT_TRUE(Track(pSingle));
    Key(pSingle, VK_DOWN);
    EXPECT_EQ(Highlighted(*pSingle), 0);
    Key(pSingle, VK_DOWN);
    Key(pSingle, VK_UP);
    EXPECT_EQ(Highlighted(*pSingle), 0);
}

TEST_F(PopupMenuInputTest, CoveringNoticesSeeTheItemTheyTellOf)
{
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    Key(pMenu, VK_DOWN);
    Key(pMenu, VK_DOWN);
    ASSERT_EQ(pMenu->ItemFocusedGet(), 1);
    // The notices from the first two Downs are cleared, so only those of the third remain.
    m_pFrame->m_coveringCodes.clear();
    m_pFrame->m_coveringFocus.clear();
    Key(pMenu, VK_DOWN);
    // the highlight leaves item 1 while it is still the highlighted one, then
    // comes to item 3
    EXPECT_EQ(m_pFrame->m_coveringCodes, (std::vector<int>{0, 1}));
    // The handler reads the menu's focused index as each notice arrives: still 1 while leaving,
    // already 3 on arriving.
    EXPECT_EQ(m_pFrame->m_coveringFocus, (std::vector<int>{1, 3}));
}

TEST_F(PopupMenuInputTest, UniqueMnemonicChooses)
{
    // A starting value that is not a command id, so the check below shows that tracking wrote the
    // result.
    UINT nResult = 0xFFFF;
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu, 0, &nResult));
    // 'D' is the mnemonic of disabled Delta and '0' is no item's mnemonic. Neither key highlights
    // anything, and the menu stays open.
    Key(pMenu, 'D'); // a disabled item: no match
    Key(pMenu, '0');
    EXPECT_EQ(Highlighted(*pMenu), -1);
    EXPECT_TRUE(IsTracked());
    // Only Bravo has R as its mnemonic, so the key chooses it. The menu closes, result 12 is
    // written, one WM_COMMAND is sent and one command sound plays.
    Key(pMenu, 'R'); // "B&ravo": the ampersand counts, not the first letter
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsTracked());
    EXPECT_EQ(nResult, 12u);
    ASSERT_EQ(m_pFrame->m_commands.size(), 1u);
    EXPECT_EQ(m_pFrame->m_commands[0], 12u);
    EXPECT_EQ(CommandSounds(*m_pSounds), 1);
}

TEST_F(PopupMenuInputTest, MnemonicSharedByTwoItemsOnlyMoves)
{
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(Target());
    pMenu->ItemInsertCommand(10, -1, "&Copy");
    pMenu->ItemInsertCommand(11, -1, "&Cut");
    ASSERT_TRUE(Track(pMenu));
    // When two items share 'C', each press moves the highlight to the next of them, 0, 1, then
    // back to 0, and nothing is chosen.
    Key(pMenu, 'C');
    EXPECT_EQ(Highlighted(*pMenu), 0);
    Key(pMenu, 'C');
    EXPECT_EQ(Highlighted(*pMenu), 1);
    Key(pMenu, 'C');
    EXPECT_EQ(Highlighted(*pMenu), 0);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsTracked());
    EXPECT_TRUE(m_pFrame->m_commands.empty());
}

TEST_F(PopupMenuInputTest, EnterDeliversOrOnlyReportsWithNoPostFlag)
{
    for (bool bNoPost : {false, true})
    {
        m_pFrame->m_commands.clear();
        m_pSounds.reset(); // one recorder at a time
        m_pSounds = std::make_unique<kxtest::SoundRecorder>();
        UINT nResult = 0;
        CExtPopupMenuWnd* pMenu = NewMenu();
        // Two Downs land on Beta, 11. With TRACK_NO_CMD_POST the result is still written and the
        // sound still played, but no WM_COMMAND reaches the frame.
        ASSERT_TRUE(Track(pMenu, bNoPost ? DWORD(CExtPopupMenuWnd::TRACK_NO_CMD_POST) : 0, &nResult));
        Key(pMenu, VK_DOWN);
        Key(pMenu, VK_DOWN);
        Key(pMenu, VK_RETURN);
        kxgui::PumpUntilIdle();
        EXPECT_FALSE(IsTracked()) << bNoPost;
        EXPECT_EQ(nResult, 11u) << bNoPost;
        EXPECT_EQ(m_pFrame->m_commands.size(), bNoPost ? 0u : 1u);
        EXPECT_EQ(CommandSounds(*m_pSounds), 1) << bNoPost;
    }
}

// An edit item whose edit cannot be shown has nothing to act on: Enter or
// its mnemonic leaves it highlighted, as a click does, and the menu open.
TEST_F(PopupMenuInputTest, EnterOnAnEditItemWithoutAUsableEditDoesNothing)
{
    CString sTarget = "text";
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(Target());
    pMenu->ItemInsertCommand(10, -1, "&Alpha");
    pMenu->ItemInsertCommand(11, -1, "&Name:");
    MENUITEMDATA& mi = pMenu->GetItemAt(1);
    mi.m_pInplaceEditStr = &sTarget;
    mi.m_nInplaceEditWidth = 60;
    // With INPLACE_ACTIVE cleared, the item's edit is not usable.
    mi.m_nInplaceFlags &= ~MENUITEMDATA::INPLACE_ACTIVE;
    UINT nResult = 0xFFFF;
    ASSERT_TRUE(Track(pMenu, 0, &nResult));
    Key(pMenu, VK_DOWN);
    Key(pMenu, VK_DOWN);
    ASSERT_EQ(Highlighted(*pMenu), 1);
    for (UINT nKey : {UINT(VK_RETURN), UINT('N')})
    {
        Key(pMenu, nKey);
        kxgui::PumpUntilIdle();
        ASSERT_TRUE(IsTracked()) << nKey;
        EXPECT_EQ(Highlighted(*pMenu), 1) << nKey;
        CWnd* pEdit = pMenu->GetItemAt(1).m_pInplaceEditWnd;
        EXPECT_FALSE(pEdit != nullptr && pEdit->IsWindowVisible()) << nKey;
    }
    // The value is 0, not 0xFFFF, because tracking resets the result when it starts.
    EXPECT_EQ(nResult, 0u); // as the tracking set it
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    EXPECT_EQ(CommandSounds(*m_pSounds), 0);
}

TEST_F(PopupMenuInputTest, ClicksChooseOnTheButtonUp)
{
    UINT nResult = 0;
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu, 0, &nResult));
    CRect rcDisabled, rcBravo;
    pMenu->ItemGetRect(4, rcDisabled);
    pMenu->ItemGetRect(3, rcBravo);
    bool bPassOn = false;
    // A button-up on the disabled item is consumed (returns true) but chooses nothing. A
    // button-down on Bravo is also consumed, but it is the button-up at the same point that
    // chooses.
    EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONUP, rcDisabled.CenterPoint(), bPassOn));
    EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONDOWN, rcBravo.CenterPoint(), bPassOn));
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsTracked()); // nothing happens on the way down
    EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONUP, rcBravo.CenterPoint(), bPassOn));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsTracked());
    EXPECT_EQ(nResult, 12u);
    ASSERT_EQ(m_pFrame->m_commands.size(), 1u);
    EXPECT_EQ(m_pFrame->m_commands[0], 12u);
}

TEST_F(PopupMenuInputTest, EscapeOnTheRootClosesWithoutCommand)
{
    UINT nResult = 0xFFFF;
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu, 0, &nResult));
    Key(pMenu, VK_DOWN);
    Key(pMenu, VK_ESCAPE);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsTracked());
    // Escape on the root overwrites the starting 0xFFFF with 0.
    EXPECT_EQ(nResult, 0u);
    EXPECT_TRUE(m_pFrame->m_commands.empty());
}

TEST_F(PopupMenuInputTest, RightOnACommandHandsOverToTheMenuBar)
{
    for (DWORD dwLayout : {0ul, static_cast<DWORD>(WS_EX_LAYOUTRTL)})
    {
        m_pFrame->m_nPopupNext = m_pFrame->m_nPopupPrev = 0;
        // The hand-over is checked with this global set. It is cleared after each layout and again
        // in TearDown.
        CExtToolControlBar::g_bMenuTracking = true;
        CExtPopupMenuWnd* pMenu = NewMenu();
        ASSERT_TRUE(Track(pMenu));
        // The mirrored layout is applied after tracking, on the already open root.
        if (dwLayout != 0)
            pMenu->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        Key(pMenu, VK_DOWN);
        // In the mirrored layout the test presses Left and expects the previous message; in the
        // normal layout Right gives the next message.
        Key(pMenu, dwLayout != 0 ? VK_LEFT : VK_RIGHT); // the same key in both layouts
        kxgui::PumpUntilIdle();
        EXPECT_EQ(m_pFrame->m_nPopupNext, dwLayout != 0 ? 0 : 1);
        EXPECT_EQ(m_pFrame->m_nPopupPrev, dwLayout != 0 ? 1 : 0);
        CExtToolControlBar::g_bMenuTracking = false;
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

TEST_F(PopupMenuInputTest, SubMenusOpenByDelayOrKeyAndCloseBackToTheParent)
{
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    CExtPopupMenuWnd* pSub = pMenu->ItemGetPopup(5);

    // hovering the sub-menu item schedules the delayed opening
    CRect rcItem;
    pMenu->ItemGetRect(5, rcItem);
    CPoint ptScreen = rcItem.CenterPoint();
    pMenu->ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    bool bPassOn = false;
    EXPECT_TRUE(pMenu->OnMouseMove(0, rcItem.CenterPoint(), bPassOn));
    EXPECT_EQ(Highlighted(*pMenu), 5);
    // Hovering only schedules the opening; the sub-menu has no window yet.
    EXPECT_EQ(pSub->GetSafeHwnd(), nullptr);
    const size_t nNotices = m_pFrame->m_coveringCodes.size();
    // Restarting the delay for the index that is already pending sends no new notices.
    pMenu->DelayedSubMenuStart(5); // the same index: the delay runs on
    EXPECT_EQ(m_pFrame->m_coveringCodes.size(), nNotices);
    // This timer tick, sent synchronously, opens the pending sub-menu, as the following check
    // confirms.
    pMenu->SendMessage(WM_TIMER, 667);
    ASSERT_NE(pSub->GetSafeHwnd(), nullptr);
    WaitUntilShown(pSub);
    EXPECT_TRUE(pSub->IsWindowVisible());
    // A sub-menu opened by the delay starts with nothing highlighted.
    EXPECT_EQ(Highlighted(*pSub), -1);

    // Left closes it and keeps the parent's item
    pMenu->CaptureSet();
    // Left closes only the sub-menu, and the parent keeps item 5 highlighted.
    Key(pSub, VK_LEFT);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(pSub->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Highlighted(*pMenu), 5);

    // Right opens it at once with its first item
    Key(pMenu, VK_RIGHT);
    ASSERT_NE(pSub->GetSafeHwnd(), nullptr);
    WaitUntilShown(pSub);
    EXPECT_EQ(Highlighted(*pSub), 0);
    // Escape on the sub-menu closes it alone; the root stays tracked with item 5 highlighted.
    Key(pSub, VK_ESCAPE);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(pSub->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Highlighted(*pMenu), 5);
    EXPECT_TRUE(IsTracked());
}

TEST_F(PopupMenuInputTest, EnterOrTheMnemonicOnAnOpenSubMenuItemLeavesTheSubMenuAlone)
{
    for (UINT nKey : {UINT(VK_RETURN), UINT('S')})
    {
        CExtPopupMenuWnd* pMenu = NewMenu();
        ASSERT_TRUE(Track(pMenu));
        CExtPopupMenuWnd* pSub = pMenu->ItemGetPopup(5);
        // opened as the delay opens it: nothing highlighted inside
        pMenu->ItemFocusSet(5, true, true, false);
        ASSERT_NE(pSub->GetSafeHwnd(), nullptr) << nKey;
        WaitUntilShown(pSub);
        ASSERT_EQ(Highlighted(*pSub), -1) << nKey;
        const size_t nNotices = m_pFrame->m_coveringCodes.size();
        // Enter or 'S' on item 5 while its sub-menu is already open changes nothing: the sub-menu
        // stays open with no highlight, and no notices are sent.
        Key(pMenu, nKey);
        kxgui::PumpUntilIdle();
        EXPECT_NE(pSub->GetSafeHwnd(), nullptr) << nKey;
        EXPECT_EQ(Highlighted(*pSub), -1) << nKey;
        EXPECT_EQ(m_pFrame->m_coveringCodes.size(), nNotices) << nKey;
        EXPECT_EQ(Highlighted(*pMenu), 5) << nKey;
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

// A sub-menu item hosting an edit whose edit-enabled flag is set counts as
// its arrow strip only where the hit test puts the strip, also when the
// owner's edit has no window.
TEST_F(PopupMenuInputTest, AClickBesideTheArrowOfAnEditSubMenuItemKeepsItsHighlight)
{
    m_pFrame->m_bEditsWithoutWindow = true;
    CString sTarget = "text";
    CExtPopupMenuWnd* pMenu = NewMenu();
    MENUITEMDATA& mi = pMenu->GetItemAt(5);
    mi.m_pInplaceEditStr = &sTarget;
    mi.m_nInplaceEditWidth = 60;
    // A new item already has INPLACE_ACTIVE set; the test relies on this rather than setting it.
    ASSERT_NE(mi.m_nInplaceFlags & MENUITEMDATA::INPLACE_ACTIVE, 0);
    ASSERT_TRUE(Track(pMenu));
    CWnd* pEdit = pMenu->GetItemAt(5).m_pInplaceEditWnd;
    ASSERT_NE(pEdit, nullptr);
    // The frame's answer leaves an edit object that has no window.
    ASSERT_EQ(pEdit->GetSafeHwnd(), nullptr);
    pMenu->ItemFocusSet(5, false, true);
    CRect rcItem;
    pMenu->ItemGetRect(5, rcItem);
    // A point 4 pixels inside the item's left edge. The hit test confirms it is over item 5 but
    // not over the arrow strip.
    const CPoint ptText(rcItem.left + 4, rcItem.CenterPoint().y);
    bool bOverEdit = true, bOverArrow = true;
    ASSERT_EQ(pMenu->OnHitTest(ptText, &bOverEdit, &bOverArrow), 5);
    ASSERT_FALSE(bOverArrow);
    m_pFrame->m_coveringCodes.clear();
    bool bPassOn = false;
    EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONUP, ptText, bPassOn));
    kxgui::PumpUntilIdle();
    // the highlight stays: no uncovering notice, and the sub-menu opens
    EXPECT_EQ(std::count(m_pFrame->m_coveringCodes.begin(), m_pFrame->m_coveringCodes.end(), 0), 0);
    EXPECT_NE(pMenu->ItemGetPopup(5)->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Highlighted(*pMenu), 5);
}

TEST_F(PopupMenuInputTest, TheMnemonicOfAShownEditItemGivesTheEditTheFocus)
{
    CExtPopupMenuWnd* pMenu = nullptr;
    CWnd* pEdit = TrackWithOwnShownEdit(pMenu);
    ASSERT_NE(pEdit, nullptr) << "the owner's edit was not shown";
    // The check only means something if the edit did not already have the focus.
    ASSERT_NE(::GetFocus(), pEdit->GetSafeHwnd());
    // The mnemonic highlights the edit item and gives its edit the focus, and the menu stays open.
    Key(pMenu, 'N');
    EXPECT_EQ(Highlighted(*pMenu), 1);
    EXPECT_EQ(::GetFocus(), pEdit->GetSafeHwnd());
    EXPECT_TRUE(IsTracked());
}

TEST_F(PopupMenuInputTest, HoveringAnEditWhoseHighlightClosesTheMenusIsEaten)
{
    CExtPopupMenuWnd* pMenu = nullptr;
    CWnd* pEdit = TrackWithOwnShownEdit(pMenu);
    ASSERT_NE(pEdit, nullptr) << "the owner's edit was not shown";
    ASSERT_EQ(Highlighted(*pMenu), -1);
    CRect rcEdit;
    pEdit->GetWindowRect(&rcEdit);
    CPoint ptOverEdit = rcEdit.CenterPoint();
    pMenu->ScreenToClient(&ptOverEdit);
    // The handle is kept because the menu object is gone once the owner closes the menus; only the
    // handle can be checked afterwards.
    const HWND hWndMenu = pMenu->GetSafeHwnd();
    m_pFrame->m_bCloseOnCovering = true;
    bool bPassOn = false;
    EXPECT_TRUE(pMenu->OnMouseMove(0, ptOverEdit, bPassOn));
    // The cleared flag shows that the covering handler ran and closed the menus during the mouse
    // move.
    EXPECT_FALSE(m_pFrame->m_bCloseOnCovering) << "the edit's item was never highlighted";
    EXPECT_FALSE(::IsWindow(hWndMenu));
    // The mouse move is not passed on after the menus have closed.
    EXPECT_FALSE(bPassOn);
}

// The search goes through the C runtime's multi-byte comparison, which on
// Windows also folds the accented letters of the ANSI code page; Wine's
// runtime folds only ASCII, so only that is checked here.
TEST_F(PopupMenuInputTest, TextSearchComparesWholeTextsThroughTheRuntime)
{
    CExtPopupMenuWnd menu;
    menu.CreatePopupMenu(Target());
    menu.ItemInsertCommand(10, -1, "&Alpha");
    menu.ItemInsertCommand(11, -1, "Save &As...");
    menu.ItemInsertCommand(12, -1, "&alpha");
    // The match is case-insensitive but compares whole texts, ampersands included, so "Alpha"
    // without its ampersand does not match and an empty text matches nothing.
    EXPECT_EQ(menu.ItemFindByText("save &as..."), 1);
    EXPECT_EQ(menu.ItemFindByText("&ALPHA"), 0);
    // A start index of 0 begins the search after item 0, so the lowercase "&alpha" at index 2 is
    // found.
    EXPECT_EQ(menu.ItemFindByText("&ALPHA", 0), 2);
    EXPECT_EQ(menu.ItemFindByText("Alpha"), -1);
    EXPECT_EQ(menu.ItemFindByText(""), -1);
}

TEST_F(PopupMenuInputTest, StatusPromptsFollowTheHighlight)
{
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(Target());
    pMenu->ItemInsertCommand(0xF060, -1, "&Close");
    pMenu->ItemInsertCommand(0xF100, -1, "&Key menu");
    pMenu->ItemInsertCommand(10, -1, "&Alpha");
    ASSERT_TRUE(Track(pMenu));
    // The prompt id expected for each item, in the order the items were inserted.
    const UINT expected[] = {0xEF06, AFX_IDS_IDLEMESSAGE, 10};
    for (int i = 0; i < 3; ++i)
    {
        m_pFrame->m_prompts.clear();
        // Highlights item i without opening anything; only the last prompt sent for it is
        // compared.
        pMenu->ItemFocusSet(i, false, false);
        ASSERT_FALSE(m_pFrame->m_prompts.empty()) << i;
        EXPECT_EQ(m_pFrame->m_prompts.back(), expected[i]) << i;
    }
}

// An item of the window's system menu shown as a menu of its own, with no
// command registered for it, reaches the target as the system's menu sends
// it: a system command with the cursor's position, never a WM_COMMAND,
// which a frame would not act on.
TEST_F(PopupMenuInputTest, ASystemItemWithoutACommandArrivesAsASystemCommand)
{
    // SC_CLOSE is not registered in the profile, which is the case this test covers.
    ASSERT_EQ(g_CmdManager->FindCommand(kProfile, SC_CLOSE), nullptr);
    m_pFrame->m_bKeepSysCommands = true;
    // The position is read back instead of assumed, because the cursor may not land exactly where
    // it was sent.
    ASSERT_TRUE(::SetCursorPos(7, 280));
    POINT pt = {0, 0};
    ASSERT_TRUE(::GetCursorPos(&pt));
    auto* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(Target());
    pMenu->ItemInsertCommand(SC_CLOSE, -1, "&Close");
    ASSERT_TRUE(Track(pMenu));
    Key(pMenu, VK_DOWN);
    Key(pMenu, VK_RETURN);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsTracked());
    ASSERT_EQ(m_pFrame->m_sysCommands.size(), 1u);
    EXPECT_EQ(m_pFrame->m_sysCommands[0].first, UINT(SC_CLOSE));
    // The lParam packs the cursor position read back above.
    EXPECT_EQ(m_pFrame->m_sysCommands[0].second, MAKELPARAM(pt.x, pt.y));
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    EXPECT_EQ(CommandSounds(*m_pSounds), 1);
}

TEST_F(PopupMenuInputTest, NullCommandClosesPlaysAndPostsNothing)
{
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    // Choosing the null command closes the menus and plays the command sound, but posts nothing.
    pMenu->OnItemCommand(0, nullptr);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsTracked());
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    EXPECT_EQ(CommandSounds(*m_pSounds), 1);
}

// Counts the paints it is given.
using CPaintCounter = CExtMessageCounter<WM_PAINT>;

// A chosen command repaints at once what the menus covered in the frame
// that owns them all, also when their command target lies in a window the
// frame owns.
TEST_F(PopupMenuInputTest, AChosenCommandRepaintsTheOwningFrameBeneath)
{
    // A child that fills the frame's client area, lying beneath the menus, so its paint count
    // shows whether the frame was repainted.
    CPaintCounter view;
    ASSERT_TRUE(
        view.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_pFrame, 1));
    CWnd tool;
    // A popup tool window owned by the frame, used as the other kind of command target.
    ASSERT_TRUE(tool.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "tool", WS_POPUP | WS_VISIBLE,
                              CRect(600, 400, 700, 450), m_pFrame, 0));
    kxgui::PumpUntilIdle();
    for (HWND hWndTarget : {tool.GetSafeHwnd(), Target()})
    {
        SCOPED_TRACE(hWndTarget == Target() ? "target in the frame" : "target in an owned window");
        auto* pMenu = new CExtPopupMenuWnd;
        pMenu->CreatePopupMenu(hWndTarget);
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        ASSERT_TRUE(Track(pMenu));
        kxgui::PumpUntilIdle();
        const int nPaints = view.m_nCount;
        pMenu->OnItemCommand(0, nullptr);
        // The count is checked before pumping, so the repaint has to happen inside OnItemCommand,
        // not later from the queue.
        EXPECT_GT(view.m_nCount, nPaints);
        kxgui::PumpUntilIdle();
        EXPECT_FALSE(IsTracked());
    }
    tool.DestroyWindow();
    view.DestroyWindow();
}

TEST_F(PopupMenuInputTest, RootsClosingThemselvesReadNothingAfterwards)
{
    // From here until the end of the test, freed blocks are poisoned, so a menu that reads its own
    // members after deleting itself fails visibly.
    g_bPoisonFreedBlocks = true;
    // a click outside the menu
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    bool bPassOn = false;
    // A non-client button-up far outside the menu returns false and ends tracking.
    EXPECT_FALSE(pMenu->OnMouseClick(WM_NCLBUTTONUP, CPoint(-500, -500), bPassOn));
    EXPECT_FALSE(IsTracked());
    kxgui::PumpUntilIdle();

    // an activation change
    pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    // The handle is kept so the window can be checked after the menu object has deleted itself.
    const HWND hWnd = pMenu->GetSafeHwnd();
    ::SendMessageA(hWnd, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_FALSE(IsTracked());
    kxgui::PumpUntilIdle();
    g_bPoisonFreedBlocks = false;
}

// Moves the real cursor to the centre of item nIndex, converted to screen coordinates. The scroll
// and expand indices are accepted here as well.
void CursorTo(CExtPopupMenuWnd* pMenu, int nIndex)
{
    CRect rc;
    pMenu->ItemGetRect(nIndex, rc, false);
    CPoint pt = rc.CenterPoint();
    pMenu->ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
}

TEST_F(PopupMenuInputTest, ScrollingMovesFivePixelsPerTickAndStopsAtBothEnds)
{
    auto* pMenu = new CProbeMenu;
    pMenu->CreatePopupMenu(Target());
    // 120 items, enough to put the menu into scrolling, as the assertion below checks.
    for (UINT nID = 1000; nID < 1120; ++nID)
        pMenu->ItemInsertCommand(nID, -1, "Scrolled item");
    ASSERT_TRUE(Track(pMenu));
    ASSERT_NE(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_SCROLLING, 0);
    const int nMin = pMenu->GetScrollPosMin();
    // The test requires the minimum to lie below -10, leaving room for more than one 5-pixel step.
    ASSERT_LT(nMin, -10);

    CursorTo(pMenu, CExtPopupMenuWnd::IDX_SCROLL_BOTTOM);
    EXPECT_TRUE(pMenu->StartScrolling(CExtPopupMenuWnd::IDX_SCROLL_BOTTOM));
    pMenu->SendMessage(WM_TIMER, 668);
    // One tick moves the offset by 5 pixels toward nMin.
    EXPECT_EQ(pMenu->ScrollOffset(), -5);
    // The loop stops after 1000 ticks at most, so an offset that stops moving cannot hang the
    // test. The check after it shows the offset stops exactly at nMin, never beyond.
    for (int i = 0; i < 1000 && pMenu->ScrollOffset() > nMin; ++i)
        pMenu->SendMessage(WM_TIMER, 668);
    EXPECT_EQ(pMenu->ScrollOffset(), nMin);

    CursorTo(pMenu, CExtPopupMenuWnd::IDX_SCROLL_TOP);
    EXPECT_TRUE(pMenu->StartScrolling(CExtPopupMenuWnd::IDX_SCROLL_TOP));
    pMenu->SendMessage(WM_TIMER, 668);
    // Scrolling back, the first tick from nMin gives nMin + 5.
    EXPECT_EQ(pMenu->ScrollOffset(), nMin + 5);
    for (int i = 0; i < 1000 && pMenu->ScrollOffset() < 0; ++i)
        pMenu->SendMessage(WM_TIMER, 668);
    EXPECT_EQ(pMenu->ScrollOffset(), 0);
    // An extra tick at 0 leaves the offset at 0.
    pMenu->SendMessage(WM_TIMER, 668);
    EXPECT_EQ(pMenu->ScrollOffset(), 0);
}

TEST_F(PopupMenuInputTest, HoveringTheExpandButtonExpandsOnTheTickAfterThirty)
{
    for (UINT nID = 300; nID <= 302; ++nID)
        ASSERT_NE(g_CmdManager->NewCommand(kProfile, nID), nullptr); // unused: rarely used
    for (bool bStay : {false, true})
    {
        auto* pMenu = new CProbeMenu;
        pMenu->CreatePopupMenu(Target());
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        for (UINT nID = 300; nID <= 302; ++nID)
            ASSERT_TRUE(pMenu->ItemInsert(nID));
        ASSERT_TRUE(Track(pMenu));
        // The rarely used commands start collapsed.
        ASSERT_NE(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);

        CRect rcExpand;
        pMenu->ItemGetRect(CExtPopupMenuWnd::IDX_EXPAND, rcExpand, false);
        CursorTo(pMenu, CExtPopupMenuWnd::IDX_EXPAND);
        bool bPassOn = false;
        // Hovering the expand button sets the counter to 1.
        EXPECT_TRUE(pMenu->OnMouseMove(0, rcExpand.CenterPoint(), bPassOn));
        EXPECT_EQ(pMenu->HoverCounter(), 1);
        for (int nTick = 1; nTick <= 30; ++nTick)
            pMenu->SendMessage(WM_TIMER, 670);
        EXPECT_EQ(pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_EXPANDED, 0);
        // After 30 ticks the counter reads 1500 and the menu has not expanded yet.
        EXPECT_EQ(pMenu->HoverCounter(), 1500);
        if (!bStay)
            CursorTo(pMenu, 0);
        // The 31st tick expands the menu only if the cursor is still over the button. The counter
        // returns to 0 in both cases.
        pMenu->SendMessage(WM_TIMER, 670);
        EXPECT_EQ((pMenu->GetMenuState() & CExtPopupMenuWnd::MENU_EXPANDED) != 0, bStay);
        EXPECT_EQ(pMenu->HoverCounter(), 0);
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

TEST_F(PopupMenuInputTest, ScreenshotOfAnOpenSubMenu)
{
    CExtPopupMenuWnd* pMenu = NewMenu();
    ASSERT_TRUE(Track(pMenu));
    // Unlike the delayed opening, this call opens the sub-menu with its first item highlighted, as
    // checked below.
    pMenu->ItemFocusSet(5, true, true, true);
    kxgui::PumpUntilIdle();
    CExtPopupMenuWnd* pSub = pMenu->ItemGetPopup(5);
    ASSERT_NE(pSub->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Highlighted(*pSub), 0);
    CRect rcMenu, rcSub;
    pMenu->GetWindowRect(&rcMenu);
    pSub->GetWindowRect(&rcSub);
    // The sub-menu may overlap the root by at most 8 pixels, so it sits beside item 5 rather than
    // on top of it.
    EXPECT_GE(rcSub.left, rcMenu.right - 8); // beside its item, not over it
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(::GetDesktopWindow(), false);
    ASSERT_FALSE(shot.IsEmpty());
    kxgui::SaveArtifact(shot, "popup_menu_sub_menu_open.png");
}

TEST_F(PopupMenuInputTest, KeysEndToEnd)
{
    UINT nResult = 0;
    CExtPopupMenuWnd* pMenu = NewMenu();
    // The frame is activated so that the key presses below reach the menu through the real input
    // queue.
    kxgui::Activate(Target());
    ASSERT_TRUE(Track(pMenu, 0, &nResult));
    // Down highlights Alpha, then R chooses Bravo, whose result is 12.
    kxgui::PressKey(VK_DOWN);
    kxgui::PressKey('R');
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsTracked());
    EXPECT_EQ(nResult, 12u);
}

// The number of times CountColorItemClick ran; reset at the start of each loop pass.
int g_nColorItemClicks = 0;

// Counts the call and returns true. With this handler set, Enter runs it and the colour sub-menu
// stays closed.
bool CountColorItemClick(CExtPopupMenuWnd*, MENUITEMDATA*)
{
    ++g_nColorItemClicks;
    return true;
}

TEST_F(PopupMenuInputTest, EnterOnAColourSubMenuItemRunsItsHandlerElseOpensTheColours)
{
    for (bool bHandler : {true, false})
    {
        g_nColorItemClicks = 0;
        auto* pMenu = new CExtPopupMenuWnd;
        pMenu->CreatePopupMenu(Target());
        pMenu->ItemInsertCommand(10, -1, "&Alpha");
        ASSERT_TRUE(pMenu->ItemInsertSpecPopup(new CExtPopupColorMenuWnd, -1, "&Colours"));
        if (bHandler)
            pMenu->GetItemAt(1).m_pCbClick = &CountColorItemClick;
        ASSERT_TRUE(Track(pMenu));
        Key(pMenu, VK_DOWN);
        Key(pMenu, VK_DOWN);
        ASSERT_EQ(Highlighted(*pMenu), 1);
        // The menu is waited on again so that Enter is not held back while anything is still
        // appearing.
        WaitUntilShown(pMenu);
        Key(pMenu, VK_RETURN);
        kxgui::PumpUntilIdle();
        EXPECT_EQ(g_nColorItemClicks, bHandler ? 1 : 0);
        // The colour sub-menu opens on Enter only when no handler is set. In both cases the root
        // stays tracked and no command is sent.
        EXPECT_EQ(pMenu->ItemGetPopup(1)->GetSafeHwnd() != nullptr, !bHandler) << bHandler;
        EXPECT_TRUE(IsTracked());
        EXPECT_TRUE(m_pFrame->m_commands.empty());
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

TEST_F(PopupMenuInputTest, TheWheelIsEatenWhileAMenuIsOpen)
{
    kxgui::Activate(Target());
    // the wheel goes to the focus window, here the frame, with the pointer
    // over it away from the menu
    m_pFrame->SetFocus();
    kxgui::InputScript().MoveTo(Target(), {350, 250}).Send();
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(Track(NewMenu()));
    m_pFrame->m_nWheels = 0;
    INPUT wheel = {};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // One wheel notch of -WHEEL_DELTA, sent through the real input queue.
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    ASSERT_EQ(::SendInput(1, &wheel, sizeof(wheel)), 1u);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsTracked());
    // While the menu is open the wheel is consumed, the menu stays open, and the frame sees
    // nothing. After closing, the same notch reaches the frame once.
    EXPECT_EQ(m_pFrame->m_nWheels, 0);
    CloseActivePopupTree();
    kxgui::PumpUntilIdle();
    ASSERT_EQ(::SendInput(1, &wheel, sizeof(wheel)), 1u);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(m_pFrame->m_nWheels, 1);
}

} // namespace
