// Push buttons on a real dialog driven by real input: clicks, a press that
// leaves the button, the space bar holding the mouse off, keys on disabled
// and hidden buttons, the dialog's default face moving, the popup-menu
// notifications reaching the dialog, and the faces in every theme.
#include "uitoolkit/controls/ExtButton.h"

#include "framework/win/Dialog.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "tests/support/ControlStage.h"
#include "tests/support/PopupStage.h"
#include "tests/support/toolkit/ExtCapturingSink.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace button_test
{

// Control IDs of the dialog template and its three buttons; the tests expect alpha to start as the
// default button and gamma to be disabled.
const UINT kIdDialog = 0x7A00, kIdAlpha = 0x7A01, kIdBeta = 0x7A02, kIdGamma = 0x7A03;

// A modeless test dialog that subclasses its three template buttons as CExtButton and records what
// reaches it. The IDs of BN_CLICKED notifications go into m_commands, and every message numbered
// 0xC000 or above goes into m_relayed.
class CButtonDialog : public CDialog
{
public:
    CExtButton m_alpha, m_beta, m_gamma;
    std::vector<UINT> m_commands;
    // One message caught by WindowProc, kept with its parameters so a test can check that they
    // arrived unchanged.
    struct Relayed
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Relayed> m_relayed;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The buttons are subclassed after the base OnInitDialog has run, so the template's child
        // windows already exist; from here on each CExtButton handles its own window.
        m_alpha.SubclassDlgItem(kIdAlpha, this);
        m_beta.SubclassDlgItem(kIdBeta, this);
        m_gamma.SubclassDlgItem(kIdGamma, this);
        return TRUE;
    }
    // the commands of the buttons' menus are enabled
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // Enables the update for 0x7A30 and 0x7A31, the entries the tests put in button menus, so
        // that a chosen entry can be taken. Every other ID goes through the normal command
        // routing.
        if (nCode == CN_UPDATE_COMMAND_UI && (nID == 0x7A30 || nID == 0x7A31))
        {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Only BN_CLICKED is recorded, by control ID. Returning TRUE for every command keeps
        // CDialog's own command handling from running at all.
        if (HIWORD(wParam) == BN_CLICKED)
            m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Messages from 0xC000 up are answered here and never reach CDialog. The answer message *
        // 3 + 1 (for 0xC010 it is 0x24031) is distinctive, so a test that sees it knows the button
        // passed the parent's result back.
        if (message >= 0xC000)
        {
            m_relayed.push_back({message, wParam, lParam});
            return static_cast<LRESULT>(message) * 3 + 1;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// Before each test the fixture creates a fresh CButtonDialog, shows and activates it, and parks
// the cursor in its corner. After each test it destroys the dialog and drains the queue.
class PushButtonWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test installs a fresh default paint manager, because FacesInEveryTheme and the
        // other suites replace it.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        ASSERT_TRUE(m_dlg.Create(kIdDialog));
        m_dlg.ShowWindow(SW_SHOW);
        kxgui::Activate(m_dlg.m_hWnd);
        // the cursor starts off every button
        kxgui::InputScript park;
        park.MoveTo(m_dlg.m_hWnd, {2, 2});
        Step(park);
    }
    void TearDown() override
    {
        // DestroyWindow is called only while the dialog still has a window.
        if (m_dlg.m_hWnd != nullptr)
            m_dlg.DestroyWindow();
        Pump();
    }
    void Pump()
    {
        // Each message is passed through the PreTranslateMessage chain from its target up to the
        // dialog, as a modal loop would do, because the buttons handle Enter and Space there. The
        // lambda reports whether the chain took the message.
        kxgui::PumpUntilIdle([this](MSG& msg) { return CWnd::WalkPreTranslateTree(m_dlg.m_hWnd, &msg) != FALSE; });
    }
    // One input step at a time: the button reads the cursor position when
    // it handles the step, as it does for a user.
    void Step(kxgui::InputScript& script)
    {
        script.Send();
        Pump();
    }
    // Returns the centre of the client area in client coordinates, which is the form MoveTo and
    // Click take here; a 90 by 24 client area gives (45, 12).
    static POINT Centre(CWnd& wnd)
    {
        CRect rc;
        wnd.GetClientRect(&rc);
        return {rc.Width() / 2, rc.Height() / 2};
    }

    CButtonDialog m_dlg;
};

TEST_F(PushButtonWindows, SubclassingKeepsTheKindAndDrawsItself)
{
    // The template's default button keeps its default face after subclassing. Beta still reports a
    // push button kind even though the low four bits of its window style, the button kind, have
    // become BS_OWNERDRAW, and its caption is centred both ways.
    EXPECT_TRUE(m_dlg.m_alpha.IsDefaultButton());
    EXPECT_FALSE(m_dlg.m_beta.IsDefaultButton());
    EXPECT_TRUE(m_dlg.m_beta.IsPushButtonType());
    EXPECT_EQ(m_dlg.m_beta.GetStyle() & 0x0F, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_EQ(m_dlg.m_beta.m_nTextAlign, static_cast<UINT>(DT_CENTER | DT_VCENTER));
}

TEST_F(PushButtonWindows, AClickSendsTheCommand)
{
    // The whole click is sent as one script. A down and an up at the same point cannot leave the
    // button between them, so exactly one BN_CLICKED with beta's ID is expected.
    kxgui::InputScript().Click(m_dlg.m_beta.m_hWnd, Centre(m_dlg.m_beta)).Send();
    Pump();
    EXPECT_EQ(m_dlg.m_commands, std::vector<UINT>{kIdBeta});
}

TEST_F(PushButtonWindows, APressMovedOffAndReleasedSendsNothing)
{
    CExtButton& beta = m_dlg.m_beta;
    kxgui::InputScript down;
    // The press at the centre takes the capture, so the later moves off the button still reach it.
    down.MoveTo(beta.m_hWnd, Centre(beta)).ButtonDown();
    Step(down);
    EXPECT_EQ(beta.GetState() & 0x1C, 0x1C);
    kxgui::InputScript off;
    // The point y = -15 is above the client area. Because the button holds the capture it still
    // sees the move and drops its hover and pushed look, but the press stays alive, as the move
    // back shows.
    off.MoveTo(beta.m_hWnd, {Centre(beta).x, -15});
    Step(off);
    EXPECT_EQ(beta.GetState() & (CExtButton::STATE_HOVER | CExtButton::STATE_PUSHED), 0);
    kxgui::InputScript back;
    back.MoveTo(beta.m_hWnd, Centre(beta));
    Step(back);
    EXPECT_NE(beta.GetState() & CExtButton::STATE_PUSHED, 0);
    kxgui::InputScript offAgain;
    // Releasing while off the button ends the press without a command, clears every bit of 0x1C
    // and gives up the capture.
    offAgain.MoveTo(beta.m_hWnd, {Centre(beta).x, -15}).ButtonUp();
    Step(offAgain);
    EXPECT_TRUE(m_dlg.m_commands.empty());
    EXPECT_EQ(beta.GetState() & 0x1C, 0);
    EXPECT_NE(::GetCapture(), beta.m_hWnd);
}

TEST_F(PushButtonWindows, TheMouseIsIgnoredWhileSpaceIsHeld)
{
    CExtButton& beta = m_dlg.m_beta;
    beta.SetFocus();
    Pump();
    kxgui::InputScript space;
    // Space down on the focused button starts a keyboard press. While it lasts, a full mouse click
    // over the button is ignored and the Space press stays in place.
    space.KeyDown(VK_SPACE);
    Step(space);
    EXPECT_EQ(beta.GetState() & 0x2C, 0x2C);
    kxgui::InputScript click;
    click.Click(beta.m_hWnd, Centre(beta));
    Step(click);
    EXPECT_TRUE(m_dlg.m_commands.empty());
    EXPECT_NE(beta.GetState() & CExtButton::STATE_KEY_PRESS, 0);
    kxgui::InputScript release;
    release.KeyUp(VK_SPACE);
    Step(release);
    // Only the Space up produces the click, exactly once, and it clears the bits of 0x38.
    EXPECT_EQ(m_dlg.m_commands, std::vector<UINT>{kIdBeta});
    EXPECT_EQ(beta.GetState() & 0x38, 0);
}

// A mouse press ends when the focus leaves or another window takes the
// capture: the button up that then goes elsewhere leaves nothing behind to
// eat the keys or take the capture from the next click.
TEST_F(PushButtonWindows, AMousePressEndsWhenTheFocusOrTheCaptureLeaves)
{
    CExtButton& beta = m_dlg.m_beta;
    struct Case
    {
        const char* what;
        bool bOffFirst;
        std::function<void()> interrupt;
        std::function<void()> after;
    };
    // (gamma is the dialog's disabled button)
    const Case cases[] = {
        {"the focus goes to alpha", false, [this] { m_dlg.m_alpha.SetFocus(); }, [] {}},
        {"the dialog takes the capture", true, [this] { m_dlg.SetCapture(); }, [] { ::ReleaseCapture(); }}};
    // Each case starts a mouse press, optionally moves off the button, interrupts the press and
    // then releases off the button, so the button up can never count as a click. The checks that
    // follow prove that no press state, pressed part or capture survives, and that Enter and a
    // hover still behave normally.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_dlg.m_commands.clear();
        kxgui::InputScript down;
        down.MoveTo(beta.m_hWnd, Centre(beta)).ButtonDown();
        Step(down);
        ASSERT_EQ(beta.GetState() & 0x1C, 0x1C);
        // The bOffFirst flag moves the cursor off the button before the interruption; only the
        // capture case uses it.
        if (c.bOffFirst)
        {
            kxgui::InputScript off;
            off.MoveTo(beta.m_hWnd, {Centre(beta).x, -15});
            Step(off);
        }
        c.interrupt();
        Pump();
        kxgui::InputScript up;
        up.MoveTo(beta.m_hWnd, {Centre(beta).x, -15}).ButtonUp();
        Step(up);
        // In the dialog case, after gives the capture back so the dialog does not keep later
        // input.
        c.after();
        Pump();
        EXPECT_EQ(beta.GetState() & 0x3C, 0);
        EXPECT_EQ(beta.m_nPressedPart, 0);
        beta.SetFocus();
        Pump();
        kxgui::InputScript enter;
        enter.Key(VK_RETURN);
        Step(enter);
        EXPECT_EQ(m_dlg.m_commands, std::vector<UINT>{kIdBeta});
        kxgui::InputScript over;
        over.MoveTo(beta.m_hWnd, Centre(beta));
        Step(over);
        kxgui::InputScript off;
        off.MoveTo(beta.m_hWnd, {Centre(beta).x, -15});
        Step(off);
        EXPECT_NE(::GetCapture(), beta.m_hWnd);
        EXPECT_EQ(beta.GetState() & 0x3C, 0);
    }
}

// Tab while Space is held moves the focus on, and the Space up goes to the
// new focus: the button's press ends with the focus, not with that key.
TEST_F(PushButtonWindows, ASpacePressEndsWhenTheFocusLeaves)
{
    CExtButton& beta = m_dlg.m_beta;
    beta.SetFocus();
    Pump();
    kxgui::InputScript space;
    space.KeyDown(VK_SPACE);
    Step(space);
    ASSERT_EQ(beta.GetState() & 0x2C, 0x2C);
    kxgui::InputScript tab;
    tab.Key(VK_TAB);
    Step(tab);
    ASSERT_NE(::GetFocus(), beta.m_hWnd);
    kxgui::InputScript release;
    release.KeyUp(VK_SPACE);
    Step(release);
    EXPECT_EQ(beta.GetState() & 0x3C, 0);
    EXPECT_NE(::GetCapture(), beta.m_hWnd);
    EXPECT_TRUE(m_dlg.m_commands.empty());
    // A normal click afterwards proves that the button takes the mouse again.
    kxgui::InputScript click;
    click.Click(beta.m_hWnd, Centre(beta));
    Step(click);
    EXPECT_EQ(m_dlg.m_commands, std::vector<UINT>{kIdBeta});
}

// A Space press that is no longer pushed, its capture taken by another
// window or its pushed state cleared by its owner, ends at the Space up
// without a click, and the mouse reaches the button again.
TEST_F(PushButtonWindows, ASpacePressNoLongerPushedEndsWithoutAClick)
{
    CExtButton& beta = m_dlg.m_beta;
    // The first interruption moves the capture to the dialog and releases it at once, so no window
    // holds it. The second clears STATE_PUSHED directly, as an owner might.
    const std::function<void()> interruptions[] = {[this]
                                                   {
                                                       m_dlg.SetCapture();
                                                       ::ReleaseCapture();
                                                   },
                                                   [&beta] { beta.m_bState &= ~CExtButton::STATE_PUSHED; }};
    for (const auto& interrupt : interruptions)
    {
        m_dlg.m_commands.clear();
        beta.SetFocus();
        Pump();
        kxgui::InputScript space;
        space.KeyDown(VK_SPACE);
        Step(space);
        ASSERT_EQ(beta.GetState() & 0x2C, 0x2C);
        interrupt();
        Pump();
        kxgui::InputScript release;
        release.KeyUp(VK_SPACE);
        Step(release);
        EXPECT_TRUE(m_dlg.m_commands.empty());
        EXPECT_EQ(beta.GetState() & 0x3C, 0);
        EXPECT_NE(::GetCapture(), beta.m_hWnd);
        kxgui::InputScript click;
        click.Click(beta.m_hWnd, Centre(beta));
        Step(click);
        EXPECT_EQ(m_dlg.m_commands, std::vector<UINT>{kIdBeta});
        // The cursor is parked again so the next round starts without a hover.
        kxgui::InputScript park;
        park.MoveTo(m_dlg.m_hWnd, {2, 2});
        Step(park);
    }
}

TEST_F(PushButtonWindows, KeysOnADisabledOrHiddenButtonAreEaten)
{
    // Beta stays hidden for the whole test, and gamma is the disabled button.
    m_dlg.m_beta.ShowWindow(SW_HIDE);
    struct Case
    {
        CExtButton* button;
        UINT message;
        WPARAM key;
    };
    const Case cases[] = {{&m_dlg.m_gamma, WM_KEYDOWN, VK_RETURN},
                          {&m_dlg.m_gamma, WM_KEYDOWN, VK_SPACE},
                          {&m_dlg.m_gamma, WM_KEYUP, VK_SPACE},
                          {&m_dlg.m_beta, WM_KEYDOWN, VK_RETURN},
                          {&m_dlg.m_beta, WM_KEYDOWN, VK_SPACE}};
    // Each message goes straight to PreTranslateMessage instead of through the queue; TRUE means
    // the key was eaten, and the key may set no state bit of 0x3C. The Pump afterwards lets any
    // posted click arrive, and none may.
    for (const Case& c : cases)
    {
        // The MSG carries the target window, message and key, with lParam, time and point all
        // zero.
        MSG msg = {c.button->m_hWnd, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_TRUE(c.button->PreTranslateMessage(&msg)) << c.message << " " << c.key;
        EXPECT_EQ(c.button->GetState() & 0x3C, 0);
    }
    Pump();
    EXPECT_TRUE(m_dlg.m_commands.empty());
}

TEST_F(PushButtonWindows, EnterClicksTheFocusedButton)
{
    // Enter on the focused beta clicks beta, not the default button alpha.
    m_dlg.m_beta.SetFocus();
    Pump();
    kxgui::InputScript enter;
    enter.Key(VK_RETURN);
    Step(enter);
    EXPECT_EQ(m_dlg.m_commands, std::vector<UINT>{kIdBeta});
}

TEST_F(PushButtonWindows, SetStyleMovesTheDefaultFace)
{
    // The plain face is captured before the styles change, so that its dark pixel count can be
    // compared with the bold face's count.
    const kxgui::PixelBuffer plainBefore = kxgui::CaptureScreen(m_dlg.m_beta.m_hWnd);
    // BM_SETSTYLE with lParam TRUE asks for a redraw. Alpha gives up the default kind first, then
    // beta takes it.
    m_dlg.m_alpha.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    m_dlg.m_beta.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    Pump();
    EXPECT_FALSE(m_dlg.m_alpha.IsDefaultButton());
    EXPECT_TRUE(m_dlg.m_beta.IsDefaultButton());
    // the control stays owner-drawn whatever kind it is told
    EXPECT_EQ(m_dlg.m_beta.GetStyle() & 0x0F, static_cast<DWORD>(BS_OWNERDRAW));
    // the bold caption darkens more pixels than the normal one
    auto dark = [](const kxgui::PixelBuffer& px) {
        // Black pixels are counted inside a 4-pixel inset so the border stays out of the count;
        // for a 100 by 30 capture the rectangle is (4, 4, 96, 26).
        return px.CountColor(RGB(0, 0, 0), {4, 4, px.width - 4, px.height - 4});
    };
    const kxgui::PixelBuffer boldAfter = kxgui::CaptureScreen(m_dlg.m_beta.m_hWnd);
    EXPECT_GT(dark(boldAfter), dark(plainBefore));
}

TEST_F(PushButtonWindows, PopupMenuNotificationsReachTheParent)
{
    // Each registered popup notification is sent to alpha with wParam 11 and lParam 22. It must
    // reach the dialog exactly once and unchanged, and the dialog's answer must come back as the
    // result of SendMessage.
    const UINT messages[] = {CExtPopupMenuWnd::g_nMsgPrepareMenu,      CExtPopupMenuWnd::g_nMsgPopupNext,
                             CExtPopupMenuWnd::g_nMsgPopupPrev,        CExtPopupMenuWnd::g_nMsgNotifyMenuExpanded,
                             CExtPopupMenuWnd::g_nMsgNotifyMenuClosed, CExtPopupMenuWnd::g_nMsgPopupDrawItem,
                             CExtPopupMenuWnd::g_nMsgPopupDrawLeftArea};
    for (UINT message : messages)
    {
        m_dlg.m_relayed.clear();
        EXPECT_EQ(m_dlg.m_alpha.SendMessage(message, 11, 22), static_cast<LRESULT>(message) * 3 + 1);
        ASSERT_EQ(m_dlg.m_relayed.size(), 1u);
        EXPECT_EQ(m_dlg.m_relayed[0].message, message);
        EXPECT_EQ(m_dlg.m_relayed[0].wParam, 11u);
        EXPECT_EQ(m_dlg.m_relayed[0].lParam, 22);
    }
}

TEST_F(PushButtonWindows, AButtonWithAMenuOpensItInsteadOfCommanding)
{
    // A profile for the dialog is set up first and detached at the end.
    ASSERT_TRUE(g_CmdManager->SetupProfile("PushButtonTest", m_dlg.m_hWnd));
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 0x7A30, "Item");
    ASSERT_TRUE(m_dlg.m_beta.m_menu.CreateMenu());
    // Detach hands the popup's handle to m_menu, which then owns it, so popup does not destroy it
    // at the end of its scope.
    m_dlg.m_beta.m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "Menu");
    kxgui::InputScript().Click(m_dlg.m_beta.m_hWnd, Centre(m_dlg.m_beta)).Send();
    Pump();
    EXPECT_TRUE(IsPopupTrackingActive());
    EXPECT_TRUE(m_dlg.m_commands.empty());
    // Closing the menu without a choice must not turn into the button's own command either.
    CloseActivePopupTree();
    Pump();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_TRUE(m_dlg.m_commands.empty());
    g_CmdManager->DetachWindowFromProfile(m_dlg.m_hWnd, true);
}

// Gives the button a menu "Menu" with "First" (0x7A30) and "Second"
// (0x7A31), registered in the dialog's profile.
void GiveMenu(CButtonDialog& dlg, CExtButton& button)
{
    // ASSERT_TRUE in this void helper only returns from GiveMenu on failure; the calling test goes
    // on and fails on its own later checks.
    ASSERT_TRUE(g_CmdManager->SetupProfile("PushButtonTest", dlg.m_hWnd));
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 0x7A30, "First");
    popup.AppendMenu(MF_STRING, 0x7A31, "Second");
    ASSERT_TRUE(button.m_menu.CreateMenu());
    button.m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "Menu");
    // LoadMenuCommands registers the menu's entries in the profile, which is what lets
    // TakingOverTheChosenCommand find 0x7A31 through FindCommand.
    ASSERT_TRUE(g_CmdManager->LoadMenuCommands("PushButtonTest", button.m_menu.GetSafeHmenu()));
}

TEST_F(PushButtonWindows, ASplitButtonCommandsFromItsFaceAndOpensTheMenuFromItsArrow)
{
    GiveMenu(m_dlg, m_dlg.m_beta);
    // STATE_SPLIT_ARROW splits the face into a main part and an arrow part at its right.
    m_dlg.m_beta.m_bState |= CExtButton::STATE_SPLIT_ARROW;
    CRect rcMain, rcArrow;
    m_dlg.m_beta.GetButtonRects(rcMain, rcArrow);
    // The arrow sits flush against the right of the main part and is more than 6 pixels wide, so a
    // click at the centre of each part hits only that part.
    EXPECT_EQ(rcArrow.right, rcMain.right + rcArrow.Width());
    EXPECT_GT(rcArrow.Width(), 6);
    EXPECT_EQ(rcMain.right, rcArrow.left);

    kxgui::InputScript().Click(m_dlg.m_beta.m_hWnd, rcMain.CenterPoint()).Send();
    Pump();
    EXPECT_FALSE(IsPopupTrackingActive());
    // A click on the main part is an ordinary click and opens no menu.
    EXPECT_EQ(m_dlg.m_commands, (std::vector<UINT>{kIdBeta}));

    kxgui::InputScript().Click(m_dlg.m_beta.m_hWnd, rcArrow.CenterPoint()).Send();
    Pump();
    EXPECT_TRUE(IsPopupTrackingActive());
    // A click on the arrow opens the menu and adds no command.
    EXPECT_EQ(m_dlg.m_commands.size(), 1u);
    CloseActivePopupTree();
    Pump();
    // the mnemonic counts as a click on the arrow part
    EXPECT_TRUE(m_dlg.m_beta.OnAccelPressed());
    EXPECT_TRUE(IsPopupTrackingActive());
    CloseActivePopupTree();
    Pump();
    EXPECT_EQ(m_dlg.m_commands.size(), 1u);
    g_CmdManager->DetachWindowFromProfile(m_dlg.m_hWnd, true);
}

// Chooses the second entry of the open menu, from inside the menu's loop
// once it has finished appearing: highlighted through the menu's own call,
// then Enter. A menu that takes no choice is closed, so that the test fails
// instead of waiting for ever.
HWND g_hWndDestroyedWithTheMenuOpen = nullptr;

std::unique_ptr<kxgui::LoopSteps> ChooseSecondEntry()
{
    auto steps = std::make_unique<kxgui::LoopSteps>([] { CloseActivePopupTree(); });
    steps
        ->When("the button's menu shown", kxtest::IsMenuShown,
               []
               {
                   CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
                   // The destroy test sets this global to the button's window. The window is then
                   // destroyed here while the menu is up, before anything is chosen.
                   if (g_hWndDestroyedWithTheMenuOpen != nullptr)
                       ::DestroyWindow(g_hWndDestroyedWithTheMenuOpen);
                   pMenu->ItemFocusSet(1, false, true);
                   // OnKeyDown writes into bPassOn whether the key should be passed on; the value
                   // is ignored here.
                   bool bPassOn = false;
                   pMenu->OnKeyDown(VK_RETURN, 1, 0, bPassOn);
               })
        .EndsWhen("the chosen entry to close the menu", [] { return !IsPopupTrackingActive(); });
    return steps;
}

TEST_F(PushButtonWindows, TakingOverTheChosenCommand)
{
    // Popup animation is switched off so the menu appears at once and the step can find it; the
    // old kind is restored at the end.
    const int nOldAnimation = g_nDefaultAnimationKind;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    GiveMenu(m_dlg, m_dlg.m_beta);
    // Giving 0x7A31 a toolbar text of its own lets the second case tell text taken over from the
    // command apart from the caption.
    g_CmdManager->FindCommand("PushButtonTest", 0x7A31)->m_sToolbarText = "Two";
    struct Case
    {
        BYTE bStateEx;
        const char* pszText;
    } cases[] = {{0, "Beta"}, {CExtButton::STATE_EX_TAKE_TEXT_AND_ICON, "Two"}};
    for (const Case& c : cases)
    {
        // Each round resets the ID and the caption, because a take-over changes them; after the
        // first round beta's ID is 0x7A31.
        m_dlg.m_beta.SetDlgCtrlID(kIdBeta);
        m_dlg.m_beta.SetWindowText("Beta");
        // Only m_bStateEx decides whether the text is taken too: 0 keeps "Beta", and
        // STATE_EX_TAKE_TEXT_AND_ICON gives the command's "Two".
        m_dlg.m_beta.m_bState |= CExtButton::STATE_TAKE_OVER_COMMAND;
        m_dlg.m_beta.m_bStateEx = c.bStateEx;
        m_dlg.m_commands.clear();
        const auto choose = ChooseSecondEntry();
        // returns once the menu has closed
        ASSERT_TRUE(m_dlg.m_beta.TrackDropDownMenu(false));
        EXPECT_FALSE(choose->TimedOut());
        EXPECT_FALSE(IsPopupTrackingActive());
        EXPECT_EQ(m_dlg.m_beta.GetDlgCtrlID(), 0x7A31);
        // The click is reported under the taken-over ID 0x7A31, not under kIdBeta.
        EXPECT_EQ(m_dlg.m_commands, (std::vector<UINT>{0x7A31}));
        CString sText;
        m_dlg.m_beta.GetWindowText(sText);
        EXPECT_STREQ(sText, c.pszText);
    }
    g_nDefaultAnimationKind = nOldAnimation;
    g_CmdManager->DetachWindowFromProfile(m_dlg.m_hWnd, true);
}

// A resizable bar of a fixed size.
class CButtonBar : public CExtControlBar
{
public:
    // The bar is 200 by 40 when horizontal and 100 by 160 when vertical, whatever the stretch
    // argument.
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(200, 40) : CSize(100, 160); }
    // The dynamic size depends only on LM_HORZ in the mode, so docking and floating give the same
    // sizes as the fixed layout.
    CSize CalcDynamicLayout(int, DWORD dwMode) override { return CalcFixedLayout(FALSE, (dwMode & LM_HORZ) != 0); }
};

TEST(PushButtonInABar, TheMenuOpensTowardsTheFrameAndGoesToIt)
{
    // This test runs without the fixture and with an application object of its own, because the
    // button lives in a docking frame instead of a dialog.
    CWinApp app("Kestrelux");
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const int nOldAnimation = g_nDefaultAnimationKind;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    CTestDockFrame frame;
    ASSERT_TRUE(frame.CreateTestFrame(CRect(40, 40, 700, 560)));
    ASSERT_TRUE(g_CmdManager->SetupProfile("PushButtonTest", frame.m_hWnd));
    CButtonBar bar;
    // The bar is created docked at the top, and the loop then moves it.
    ASSERT_TRUE(bar.Create("bar", &frame, AFX_IDW_CONTROLBAR_FIRST + 40, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    CExtButton button;
    ASSERT_TRUE(button.Create("Menu", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(4, 4, 90, 30), &bar, 0x7A40));
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 0x7A30, "First");
    ASSERT_TRUE(button.m_menu.CreateMenu());
    button.m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "Menu");
    kxgui::Activate(frame.m_hWnd);
    struct Case
    {
        UINT nDockBarID; // 0: floating
        DWORD dwAlignment;
    } cases[] = {{AFX_IDW_DOCKBAR_LEFT, 1},
                 {AFX_IDW_DOCKBAR_RIGHT, 3},
                 {AFX_IDW_DOCKBAR_BOTTOM, 6},
                 {AFX_IDW_DOCKBAR_TOP, 4},
                 {0, 4}};
    // Each case docks the bar on one side, or floats it at (300, 300) when nDockBarID is 0, lays
    // out the frame and opens the button's menu. The menu's alignment flags must equal the value
    // listed for that case, and its commands must go to the frame, not to the bar.
    for (const Case& c : cases)
    {
        if (c.nDockBarID != 0)
            frame.DockControlBar(&bar, c.nDockBarID);
        else
            bar.FloatAt(300, 300, CBRS_ALIGN_TOP);
        frame.RecalcLayout();
        kxgui::PumpUntilIdle();
        // With no step to choose an entry, the test expects the menu to still be open when this
        // call returns, which GetTopPopup then checks.
        ASSERT_TRUE(button.TrackDropDownMenu(false));
        CExtPopupMenuWnd* pTop = CExtPopupMenuTracker::Instance().GetTopPopup();
        ASSERT_NE(pTop, nullptr) << c.nDockBarID;
        EXPECT_EQ(pTop->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_ALIGN_MASK, c.dwAlignment) << c.nDockBarID;
        EXPECT_EQ(pTop->GetCmdTargetWnd(), frame.m_hWnd) << c.nDockBarID;
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
    g_nDefaultAnimationKind = nOldAnimation;
    g_CmdManager->DetachWindowFromProfile(frame.m_hWnd, true);
    frame.DestroyWindow();
    kxgui::PumpUntilIdle();
    g_PaintManager.InstallPaintManager(nullptr);
}

TEST_F(PushButtonWindows, AButtonDestroyedWhileItsMenuIsOpenTakesNothingOver)
{
    const int nOldAnimation = g_nDefaultAnimationKind;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    GiveMenu(m_dlg, m_dlg.m_beta);
    m_dlg.m_beta.m_bState |= CExtButton::STATE_TAKE_OVER_COMMAND;
    // ChooseSecondEntry destroys this window once the menu is up, and only then chooses the second
    // entry.
    g_hWndDestroyedWithTheMenuOpen = m_dlg.m_beta.m_hWnd;
    {
        // The block ends the steps' lifetime before the global is cleared.
        const auto choose = ChooseSecondEntry();
        EXPECT_TRUE(m_dlg.m_beta.TrackDropDownMenu(false));
        EXPECT_FALSE(choose->TimedOut());
    }
    g_hWndDestroyedWithTheMenuOpen = nullptr;
    // Beta's window is gone, and the command chosen after it was destroyed reached no one. The
    // check holds whether GetDlgItem finds nothing or returns a dead handle.
    EXPECT_FALSE(::IsWindow(m_dlg.GetDlgItem(kIdBeta)->GetSafeHwnd()));
    EXPECT_TRUE(m_dlg.m_commands.empty());
    g_nDefaultAnimationKind = nOldAnimation;
    g_CmdManager->DetachWindowFromProfile(m_dlg.m_hWnd, true);
}

TEST_F(PushButtonWindows, ACheckBoxKindTogglesAndNotifies)
{
    // The kind is switched by hand on a plain CExtButton. OnClick then toggles the check and still
    // notifies, so two clicks leave the box unchecked and send two BN_CLICKED.
    m_dlg.m_beta.m_nButtonType = BS_AUTOCHECKBOX;
    m_dlg.m_beta.OnClick(false, false);
    EXPECT_EQ(m_dlg.m_beta.GetCheck(), 1);
    // drawn flat with the 24 by 16 check mark in the theme's glyph colour
    Pump();
    const kxgui::PixelBuffer face = kxgui::CaptureScreen(m_dlg.m_beta.m_hWnd);
    // The face is saved as a picture for inspection; nothing is asserted on the file.
    kxgui::SaveArtifact(face, "push_button_check_kind.png");
    // Only the leftmost 24 columns, at full height, are counted, and more than 6 pixels in
    // TC_TEXT_NORMAL there are taken to be the mark.
    EXPECT_GT(face.CountColor(g_PaintManager->GetColor(CExtPaintManager::TC_TEXT_NORMAL), {0, 0, 24, face.height}), 6);
    m_dlg.m_beta.OnClick(false, false);
    EXPECT_EQ(m_dlg.m_beta.GetCheck(), 0);
    EXPECT_EQ(m_dlg.m_commands, (std::vector<UINT>{kIdBeta, kIdBeta}));
}

TEST_F(PushButtonWindows, MnemonicsMatchTheCaption)
{
    // Alpha answers to 'A' but not to 'L', and beta does not answer to 'B'. After the caption
    // change, 'G' is a letter of the caption but not one behind an '&', so it does not count.
    EXPECT_TRUE(m_dlg.m_alpha.IsAccelKey('A'));
    EXPECT_FALSE(m_dlg.m_alpha.IsAccelKey('L'));
    EXPECT_FALSE(m_dlg.m_beta.IsAccelKey('B'));
    m_dlg.m_beta.SetWindowText("Trailing&");
    EXPECT_FALSE(m_dlg.m_beta.IsAccelKey('G'));
}

TEST_F(PushButtonWindows, FacesInEveryTheme)
{
    // Alpha shows its arrow part of its own
    GiveMenu(m_dlg, m_dlg.m_alpha);
    m_dlg.m_alpha.m_bState |= CExtButton::STATE_SPLIT_ARROW;
    for (int nTheme = 0; nTheme < kExtTestThemeCount; ++nTheme)
    {
        // Each theme replaces the paint manager, and the whole dialog is redrawn at once before
        // the hover and the press are driven.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        m_dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        // normal, default and disabled; then Beta hovered, then pressed
        kxgui::InputScript hover;
        hover.MoveTo(m_dlg.m_beta.m_hWnd, Centre(m_dlg.m_beta));
        Step(hover);
        EXPECT_NE(m_dlg.m_beta.GetState() & CExtButton::STATE_HOVER, 0);
        const std::string name = ExtTestThemeName(nTheme);
        kxgui::SaveArtifact(kxgui::CaptureScreen(m_dlg.m_hWnd), "push_buttons_hover_" + name + ".png");
        kxgui::InputScript press;
        // The press goes down where the cursor already is, at beta's centre.
        press.ButtonDown();
        Step(press);
        kxgui::SaveArtifact(kxgui::CaptureScreen(m_dlg.m_hWnd), "push_buttons_pressed_" + name + ".png");
        kxgui::InputScript away;
        // The release happens 40 pixels above the button, so no theme's pass adds a command, and
        // the cursor is also off the button for the next theme.
        away.MoveTo(m_dlg.m_beta.m_hWnd, {Centre(m_dlg.m_beta).x, -40}).ButtonUp();
        Step(away);
    }
    EXPECT_TRUE(m_dlg.m_commands.empty());
    g_CmdManager->DetachWindowFromProfile(m_dlg.m_hWnd, true);
}

bool IsLiveIcon(HICON hIcon)
{
    // GetIconInfo fails on a destroyed icon. On success it hands back bitmaps that the caller must
    // delete, and hbmColor is null for a monochrome icon.
    ICONINFO ii{};
    if (!::GetIconInfo(hIcon, &ii))
        return false;
    ::DeleteObject(ii.hbmMask);
    if (ii.hbmColor != nullptr)
        ::DeleteObject(ii.hbmColor);
    return true;
}

TEST(PushButtonIcons, HandlesGivenAgainStayAlive)
{
    // CopyIcon gives the test handles of its own that can be destroyed, unlike the shared system
    // icons that LoadIcon returns.
    const HICON hFirst = ::CopyIcon(::LoadIconA(nullptr, MAKEINTRESOURCEA(32512)));
    const HICON hSecond = ::CopyIcon(::LoadIconA(nullptr, MAKEINTRESOURCEA(32516)));
    ASSERT_TRUE(IsLiveIcon(hFirst));
    ASSERT_TRUE(IsLiveIcon(hSecond));
    {
        CExtButton button;
        // Giving the button the same handle twice must not destroy it, and with a single handle
        // both the normal and the hot icon hold it.
        button.SetIcon(hFirst);
        button.SetIcon(hFirst);
        EXPECT_EQ(button.m_hIconHot, hFirst);
        EXPECT_EQ(button.m_hIcon, hFirst);
        EXPECT_TRUE(IsLiveIcon(button.m_hIconHot));

        // Swapping a pair keeps both icons alive, and the first argument becomes the hot icon.
        button.SetIcon(hFirst, hSecond);
        button.SetIcon(hSecond, hFirst);
        EXPECT_EQ(button.m_hIconHot, hSecond);
        EXPECT_EQ(button.m_hIcon, hFirst);
        EXPECT_TRUE(IsLiveIcon(hFirst));
        EXPECT_TRUE(IsLiveIcon(hSecond));

        // an icon left out is the button's no longer
        button.SetIcon(hSecond);
        EXPECT_FALSE(IsLiveIcon(hFirst));
        EXPECT_TRUE(IsLiveIcon(hSecond));
    }
    // the button owned the icon it still held
    EXPECT_FALSE(IsLiveIcon(hSecond));
}

class CCountingButton : public CExtButton
{
public:
    int m_nPaints = 0;
    // Counts every face paint and then draws as usual, so a test can see each setter's repaint.
    void PaintFace(CDC& dc, bool bTransparentBackground, bool bHonourMirroring) override
    {
        ++m_nPaints;
        CExtButton::PaintFace(dc, bTransparentBackground, bHonourMirroring);
    }
};

TEST(PushButtonSetters, EachRepaintsAShownButtonAtOnce)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    // A stage window of 200 by 60 parents the button.
    kxtest::ControlStage stage(200, 60, "Button setters");
    CCountingButton button;
    const struct
    {
        const char* name;
        std::function<void()> set;
    } setters[] = {
        {"SetFlat", [&button] { button.SetFlat(true); }},
        {"SetButtonCursor(-1)", [&button] { button.SetButtonCursor(-1); }},
        {"SetButtonCursor(IDC_HAND)", [&button] { button.SetButtonCursor(32649); }},
        {"SetTooltipText", [&button] { button.SetTooltipText("tip"); }},
        {"ActivateTooltip", [&button] { button.ActivateTooltip(false); }},
    };
    // without a window there is nothing to paint
    for (const auto& setter : setters)
        setter.set();
    EXPECT_EQ(button.m_nPaints, 0);

    ASSERT_TRUE(button.Create("Setters", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 150, 40), &stage.Parent(), 77));
    // Pumping first lets the first paint happen, so each count that follows measures only the
    // setter's own paint.
    stage.Pump();
    for (const auto& setter : setters)
    {
        const int nBefore = button.m_nPaints;
        setter.set();
        // Each setter must cause exactly one more paint, at once, with no pump in between.
        EXPECT_EQ(button.m_nPaints, nBefore + 1) << setter.name;
    }
    button.DestroyWindow();
}

// A button derived to watch the mouse captures is asked for each one the
// button takes: for the hover, the press and the Space press.
TEST_F(PushButtonWindows, ADerivedButtonIsAskedForEveryCaptureItTakes)
{
    // The dialog is enlarged to make room for Delta below the template's buttons, between y 80 and
    // 110.
    m_dlg.SetWindowPos(nullptr, 0, 0, 420, 200, SWP_NOMOVE | SWP_NOZORDER);
    // The sink's m_nCaptures and m_hWndCaptured are reset before each case and then read to see
    // how often, and for which window, the button was asked.
    CCapturingSink<CExtButton> delta;
    ASSERT_TRUE(delta.Create("Delta", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(10, 80, 130, 110),
                             &m_dlg, 0x7A04));
    Pump();
    const POINT ptOff = {Centre(delta).x, -15};
    struct Case
    {
        const char* what;
        std::function<void()> before, take, end;
    };
    const Case cases[] = {
        {"the cursor moves onto it", [] {}, [&] { kxgui::InputScript().MoveTo(delta.m_hWnd, Centre(delta)).Send(); },
         [&] { kxgui::InputScript().MoveTo(delta.m_hWnd, ptOff).Send(); }},
        {"the mouse presses it", [&] { kxgui::InputScript().MoveTo(delta.m_hWnd, Centre(delta)).Send(); },
         [] { kxgui::InputScript().ButtonDown().Send(); },
         [&]
         {
             // released over it before the cursor leaves: a click
             kxgui::InputScript up;
             up.ButtonUp();
             Step(up);
             kxgui::InputScript().MoveTo(delta.m_hWnd, ptOff).Send();
         }},
        {"Space goes down on it", [&] { delta.SetFocus(); }, [] { kxgui::InputScript().KeyDown(VK_SPACE).Send(); },
         [] { kxgui::InputScript().KeyUp(VK_SPACE).Send(); }},
    };
    // Each case readies the button, resets the sink's counters and takes one capture. It checks
    // that the button was asked exactly once, for Delta's own window, then ends the capture and
    // checks that it is gone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.before();
        Pump();
        delta.m_nCaptures = 0;
        delta.m_hWndCaptured = nullptr;
        c.take();
        Pump();
        EXPECT_EQ(delta.m_nCaptures, 1);
        EXPECT_EQ(delta.m_hWndCaptured, delta.m_hWnd);
        EXPECT_EQ(::GetCapture(), delta.m_hWnd);
        c.end();
        Pump();
        EXPECT_NE(::GetCapture(), delta.m_hWnd);
    }
    // The press case and the Space case each click Delta once, and the hover adds no click.
    EXPECT_EQ(m_dlg.m_commands, (std::vector<UINT>{0x7A04, 0x7A04}));
    delta.DestroyWindow();
}

} // namespace
