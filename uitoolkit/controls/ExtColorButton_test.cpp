// The colour button in a window that records what reaches it: the popup's
// notifications, the custom-colour dialogs (answered by the harness), a
// click that opens the colour popup and a cell chosen in it, and the face
// with its colour sample.
#include "uitoolkit/controls/ExtColorButton.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"
#include "uitoolkit/commands/ExtPopupColorMenuWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/controls/ExtColorDlg.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace color_button_test
{

// The button's control id; the deleted-button test uses the two ids after it for its own button
// and helper window.
const UINT kIdButton = 0x7B01;
// The cookie SetUp gives the button. kCookie + 1 and kCookie + 2 go on custom-colour notices, so a
// check can tell which cookie a final notice carried.
const LPARAM kCookie = 0x4C0F;

struct Notice
{
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// Host window that records, in arrival order, every registered message it gets, and hands
// everything else to MFC.
class CColorButtonHost : public CWnd
{
public:
    std::vector<Notice> m_notices;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Registered window messages take ids from 0xC000 up, so this catches the popup's
        // notifications forwarded by the button. They are consumed with 0, while ordinary messages
        // still get default processing.
        if (message >= 0xC000)
        {
            m_notices.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ColorButtonTest : public kxtest::PopupTest
{
protected:
    void SetUp() override
    {
        kxtest::PopupTest::SetUp();
        // The global animation kind is saved and animation switched off, so popups open fully at
        // once; TearDown puts the saved value back.
        m_nAnimation = g_nDefaultAnimationKind;
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        ASSERT_TRUE(m_host.CreateEx(
            0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
            "Colour button host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 360, 260), nullptr, 0));
        ASSERT_TRUE(m_button.Create("&Colour", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                    CRect(20, 20, 140, 46), &m_host, kIdButton));
        // The cookie is set before any test posts, so forwarded notices can be checked against it.
        m_button.m_lParamCookie = kCookie;
        // The host is activated and pending messages are handled before any test sends input.
        kxgui::Activate(m_host.m_hWnd);
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Popups are closed before the button and then the host are destroyed, so no popup
        // outlives the window that opened it.
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
        m_button.DestroyWindow();
        m_host.DestroyWindow();
        kxgui::PumpUntilIdle();
        g_nDefaultAnimationKind = m_nAnimation;
        kxtest::PopupTest::TearDown();
    }
    // Keeps only the recorded notices with the given message id, in the order they arrived.
    std::vector<Notice> Received(UINT nMsg) const
    {
        std::vector<Notice> found;
        for (const Notice& notice : m_host.m_notices)
            if (notice.Message == nMsg)
                found.push_back(notice);
        return found;
    }
    // Posts the custom-colour notice as the popup does and answers the
    // dialog that opens; the answer callback may fill in the dialog first.
    std::vector<std::string> ChooseCustom(const std::function<int(HWND)>& answer)
    {
        // The answerer is made before the notice is posted, so it is in place when the dialog
        // opens during the pump; its Seen() result is returned.
        kxgui::DialogAnswerer answerer(answer);
        // The notice carries kCookie + 1, not the button's cookie, so the tests can see which
        // cookie a resulting final notice takes.
        m_button.PostMessage(CExtPopupColorMenuWnd::g_nMsgNotifyCustColor, 0, kCookie + 1);
        kxgui::PumpUntilIdle();
        return answerer.Seen();
    }

    CColorButtonHost m_host;
    CExtColorButton m_button;
    // The animation kind in effect before SetUp, restored in TearDown.
    int m_nAnimation = 0;
};

TEST_F(ColorButtonTest, AFinalColourIsStoredAndPassedOnAsReceived)
{
    // The second case posts -1: the host gets WParam 0xFFFFFFFF unchanged while the button stores
    // 0. Each case starts from a grey selection, so any stored value must come from the notice.
    const struct
    {
        COLORREF Posted;
        COLORREF Stored;
    } cases[] = {{RGB(10, 200, 30), RGB(10, 200, 30)}, {static_cast<COLORREF>(-1), 0}};
    for (const auto& c : cases)
    {
        // Clearing per case makes the size check count only this case's forwarded notice.
        m_host.m_notices.clear();
        m_button.m_clrSelected = RGB(99, 99, 99);
        m_button.PostMessage(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, c.Posted, kCookie);
        // The notice is posted, not sent, so the pump must run before anything is checked.
        kxgui::PumpUntilIdle();
        EXPECT_EQ(m_button.m_clrSelected, c.Stored);
        const std::vector<Notice> finals = Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
        // ASSERT here stops the case before finals[0] is read from an empty vector.
        ASSERT_EQ(finals.size(), 1u);
        EXPECT_EQ(static_cast<COLORREF>(finals[0].WParam), c.Posted);
        EXPECT_EQ(finals[0].LParam, kCookie);
    }
}

TEST_F(ColorButtonTest, APreviewIsPassedOnWithoutChangingTheButton)
{
    m_button.m_clrSelected = RGB(5, 6, 7);
    // SendMessage is synchronous, so the forwarded preview and the unchanged colour can be checked
    // without pumping.
    m_button.SendMessage(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged, RGB(200, 0, 0), kCookie);
    EXPECT_EQ(m_button.m_clrSelected, RGB(5, 6, 7));
    const std::vector<Notice> previews = Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(previews[0].WParam), RGB(200, 0, 0));
    EXPECT_EQ(previews[0].LParam, kCookie);
}

TEST_F(ColorButtonTest, TheCustomColourOpensTheDialogTheFlagNames)
{
    const COLORREF clrStart = RGB(0, 128, 255);
    // Both dialog choices are tried; cancelling must leave the colour as it was and send the host
    // nothing.
    for (bool bSystem : {true, false})
    {
        m_button.m_bUseSystemColorDialog = bSystem;
        m_button.m_clrSelected = clrStart;
        m_host.m_notices.clear();
        bool bToolkitDialog = false;
        ChooseCustom(
            [&](HWND hDlg)
            {
                // The toolkit dialog is told apart from the system one by the presence of its red
                // field.
                bToolkitDialog = ::GetDlgItem(hDlg, CExtColorDlg::IDC_RED) != nullptr;
                return IDCANCEL;
            });
        EXPECT_EQ(bToolkitDialog, !bSystem);
        EXPECT_EQ(m_button.m_clrSelected, clrStart);
        // A cancelled dialog sends no notice of any kind, not even a preview.
        EXPECT_TRUE(m_host.m_notices.empty());
    }
}

TEST_F(ColorButtonTest, TheToolkitDialogsColourIsChosenWithTheCustomNoticesCookie)
{
    m_button.m_bUseSystemColorDialog = false;
    m_button.m_clrSelected = RGB(0, 128, 255);
    ChooseCustom(
        [](HWND hDlg)
        {
            ::SetDlgItemTextA(hDlg, CExtColorDlg::IDC_RED, "200");
            return IDOK;
        });
    EXPECT_EQ(m_button.m_clrSelected, RGB(200, 128, 255));
    const std::vector<Notice> finals = Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(finals[0].WParam), RGB(200, 128, 255));
    // The final notice carries the custom notice's cookie (kCookie + 1), not the button's
    // m_lParamCookie.
    EXPECT_EQ(finals[0].LParam, kCookie + 1);
}

// Runs its action when it gets WM_APP.
class CActionWnd : public CWnd
{
public:
    std::function<void()> m_action;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Without an action, WM_APP falls through to default processing.
        if (message == WM_APP && m_action)
        {
            m_action();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(ColorButtonTest, AButtonDeletedWhileItsDialogIsOpenTakesNoColour)
{
    // The button lives in storage of the test's own, so that once it is
    // deleted the storage can hold another object whose window field names
    // a live child of the host, as reused memory would.
    alignas(CExtColorButton) unsigned char storage[sizeof(CExtColorButton)];
    // Placement new into the test's storage; the object must be destroyed by explicit destructor
    // calls, as it is at two points below.
    CExtColorButton* pButton = new (storage) CExtColorButton;
    ASSERT_TRUE(pButton->Create("Doomed", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 60, 140, 86), &m_host,
                                kIdButton + 1));
    pButton->m_bUseSystemColorDialog = false;
    CActionWnd other;
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD, CRect(0, 0, 4, 4), &m_host, kIdButton + 2));
    CExtColorButton* pReused = nullptr;
    other.m_action = [&]
    {
        // The window goes first, then the object, and a default-constructed button takes its place
        // in the same storage.
        pButton->DestroyWindow();
        pButton->~CExtColorButton();
        pReused = new (storage) CExtColorButton;
        // The new object's window handle names the live helper child of the host.
        pReused->m_hWnd = other.m_hWnd;
    };
    {
        kxgui::DialogAnswerer answerer(
            [&](HWND hDlg)
            {
                ::SetDlgItemTextA(hDlg, CExtColorDlg::IDC_RED, "200");
                // the button goes before the dialog's OK is handled
                other.PostMessage(WM_APP);
                return IDOK;
            });
        pButton->PostMessage(CExtPopupColorMenuWnd::g_nMsgNotifyCustColor, 0, kCookie + 2);
        kxgui::PumpUntilIdle();
        // Exactly one dialog was seen and answered.
        EXPECT_EQ(answerer.Seen().size(), 1u);
    }
    ASSERT_NE(pReused, nullptr);
    EXPECT_TRUE(Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally).empty());
    // A colour other than 0 would mean the dialog's colour reached the object now in the old
    // button's storage.
    EXPECT_EQ(pReused->m_clrSelected, 0u);
    // The handle belongs to the helper window, which destroys it on its own, so it is cleared
    // before the destructor runs.
    pReused->m_hWnd = nullptr;
    pReused->~CExtColorButton();
    other.DestroyWindow();
}

TEST_F(ColorButtonTest, AClickTracksTheColourPopupBelowTheButtonAndACellColoursIt)
{
    m_button.m_clrSelected = RGB(255, 0, 0);
    m_button.m_sCustomColorText = "More colours...";
    // The click point lies inside the 120 by 26 button.
    kxgui::InputScript().Click(m_button.m_hWnd, {30, 13}).Send();
    kxgui::PumpUntilIdle();
    auto* pMenu = dynamic_cast<CExtPopupColorMenuWnd*>(CExtPopupMenuTracker::Instance().GetTopPopup());
    ASSERT_NE(pMenu, nullptr);
    // Animations are switched off in SetUp, but the popup's geometry is read only after any that
    // run have ended.
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";
    // the menu joins the button: its cells start below it
    CRect rcButton, rcCell = pMenu->GetCellRect(0);
    m_button.GetWindowRect(&rcButton);
    // Cell rectangles are in the popup's client coordinates and are converted to screen ones to
    // compare with the button's window rectangle.
    pMenu->ClientToScreen(&rcCell);
    EXPECT_GE(rcCell.top, rcButton.bottom);
    EXPECT_LT(rcCell.left, rcButton.right);
    EXPECT_EQ(pMenu->m_lParamCookie, kCookie);
    EXPECT_EQ(pMenu->m_sBtnTextColorCustom, "More colours...");
    // The popup opens with the cell of the current colour selected.
    EXPECT_EQ(pMenu->GetSelectedIndex(), pMenu->FindColorIndex(RGB(255, 0, 0)));
    // Opening the popup sends neither a preview nor a final notice.
    EXPECT_TRUE(Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged).empty());
    EXPECT_TRUE(Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally).empty());

    // The desktop screenshot is only saved as an artifact; nothing is asserted on it.
    kxgui::SaveArtifact(kxgui::CaptureScreen(::GetDesktopWindow(), false), "color_button_popup.png");
    // the face keeps its sample while the popup is open
    const kxgui::PixelBuffer face = kxgui::CaptureScreen(m_button.m_hWnd);
    // Exactly 256 pixels of pure red: a 16 by 16 sample and no other pixel of that colour on the
    // face.
    EXPECT_EQ(face.CountColor(RGB(255, 0, 0), {0, 0, face.width, face.height}), 16 * 16);

    const int nCell = 2;
    // The cell's colour is read from the popup before the click, so the check does not depend on
    // which colours the popup holds.
    const COLORREF clrCell = pMenu->GetColorAt(nCell);
    kxgui::InputScript().Click(pMenu->GetSafeHwnd(), pMenu->GetCellRect(nCell).CenterPoint()).Send();
    kxgui::PumpUntilIdle();
    // Choosing a cell ends popup tracking.
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(m_button.m_clrSelected, clrCell);
    const std::vector<Notice> finals = Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(finals[0].WParam), clrCell);
    EXPECT_EQ(finals[0].LParam, kCookie);
}

TEST_F(ColorButtonTest, TheMainPartOfASplitButtonSendsTheCurrentColourAgain)
{
    m_button.m_bState |= CExtButton::STATE_SPLIT_ARROW;
    m_button.m_clrSelected = RGB(1, 2, 3);
    // With the split-arrow state set, a click whose second argument is false resends the current
    // colour with the button's cookie and opens no popup.
    m_button.OnClick(false, false);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    const std::vector<Notice> finals = Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(finals[0].WParam), RGB(1, 2, 3));
    EXPECT_EQ(finals[0].LParam, kCookie);
    // A second argument of true opens the popup instead.
    m_button.OnClick(false, true);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsPopupTrackingActive());
    // The count is still 1: opening the popup added no final notice.
    EXPECT_EQ(Received(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally).size(), 1u);
}

TEST_F(ColorButtonTest, AButtonWithoutAParentStillOpensItsPopup)
{
    CExtColorButton lone;
    ASSERT_TRUE(
        lone.CreateEx(0, "BUTTON", "Lone", WS_POPUP | WS_VISIBLE | BS_PUSHBUTTON, CRect(420, 40, 540, 66), nullptr, 0));
    ASSERT_EQ(::GetParent(lone.m_hWnd), nullptr);
    lone.OnClick(false, false);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsPopupTrackingActive());
    // The popup is closed before the parentless button is destroyed.
    CloseActivePopupTree();
    kxgui::PumpUntilIdle();
    lone.DestroyWindow();
}

TEST_F(ColorButtonTest, TheFaceShowsTheColourSample)
{
    const COLORREF clrSample = RGB(0, 160, 80);
    m_button.m_clrSelected = clrSample;
    // RedrawWindow followed by a pump puts the face on screen with the new sample before it is
    // captured.
    m_button.RedrawWindow();
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer face = kxgui::CaptureScreen(m_button.m_hWnd);
    kxgui::SaveArtifact(face, "color_button_face.png");
    // Only a lower bound of 100 pixels is checked here, unlike the exact count in the click test.
    EXPECT_GE(face.CountColor(clrSample, {0, 0, face.width, face.height}), 100);
}

} // namespace
