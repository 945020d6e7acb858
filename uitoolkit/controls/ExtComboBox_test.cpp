// Combo boxes: completion of typed text from the list and what never
// completes, the read-only edit part of a disabled combo, and the left
// click that opens and closes the list itself.
#include "uitoolkit/controls/ExtComboBox.h"

#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/support/ControlStage.h"
#include "tests/support/toolkit/ExtTimerTakingControl.h"

#include <gtest/gtest.h>

namespace combo_box_test
{

class ExtComboTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager)); }
    void TearDown() override { g_PaintManager.InstallPaintManager(nullptr); }

    void Create(CExtComboBox& combo, DWORD dwKind)
    {
        ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | dwKind, CRect(10, 10, 200, 150),
                                 &m_stage.Parent(), 201));
        for (const char* sItem : {"Xylophone", "Abcdef", "Abacus"})
            combo.AddString(sItem);
    }
    static CString Text(CWnd& wnd)
    {
        CString sText;
        wnd.GetWindowText(sText);
        return sText;
    }

    kxtest::ControlStage m_stage{320, 200, "Combo boxes"};
};

TEST_F(ExtComboTest, TypingCompletesAndBackspaceDoesNot)
{
    CExtComboBox combo;
    Create(combo, CBS_DROPDOWN);
    ASSERT_NE(nullptr, combo.m_wndEditHook.GetSafeHwnd());
    EXPECT_EQ(&combo, combo.m_wndEditHook.GetComboBox());
    kxgui::Activate(m_stage.Host());
    combo.m_wndEditHook.SetFocus();
    m_stage.Pump();

    kxgui::InputScript().Key('A').Key('B').Key('C').Send();
    m_stage.Pump();
    EXPECT_STREQ("Abcdef", Text(combo));
    int nStart = -1, nEnd = -1;
    combo.m_wndEditHook.GetSel(nStart, nEnd);
    EXPECT_EQ(3, nStart);
    EXPECT_EQ(6, nEnd);

    kxgui::InputScript().Key(VK_BACK).Send();
    m_stage.Pump();
    EXPECT_STREQ("abc", Text(combo.m_wndEditHook).MakeLower());
    EXPECT_EQ(0, combo.m_bComboOptions & CExtComboBoxBase::OPT_COMPLETE_PENDING);

    // text that matches nothing stays as typed, caret at its end
    combo.m_wndEditHook.SetWindowText("");
    kxgui::InputScript().Key('Q').Send();
    m_stage.Pump();
    EXPECT_STREQ("q", Text(combo));
    combo.m_wndEditHook.GetSel(nStart, nEnd);
    EXPECT_EQ(1, nStart);
    EXPECT_EQ(1, nEnd);
}

TEST_F(ExtComboTest, PasteNeverCompletes)
{
    CExtComboBox combo;
    Create(combo, CBS_DROPDOWN);
    ASSERT_TRUE(kxtest::SetClipboardText(combo.GetSafeHwnd(), "ab"));
    combo.m_bComboOptions |= CExtComboBoxBase::OPT_COMPLETE_PENDING; // as after a key press
    combo.m_wndEditHook.SendMessage(WM_PASTE);
    m_stage.Pump();
    EXPECT_STREQ("ab", Text(combo));
    EXPECT_EQ(CB_ERR, combo.GetCurSel());
}

TEST_F(ExtComboTest, DisabledComboKeepsAReadOnlyEdit)
{
    CExtComboBox combo;
    Create(combo, CBS_DROPDOWN);
    combo.SetWindowText("Abcdef");
    combo.EnableWindow(FALSE);
    EXPECT_TRUE(combo.m_wndEditHook.IsWindowEnabled());
    EXPECT_NE(0u, combo.m_wndEditHook.GetStyle() & ES_READONLY);
    combo.m_wndEditHook.SetSel(0, -1);
    kxtest::RecordingCmdUI copy;
    EXPECT_TRUE(combo.m_wndEditHook.OnCmdMsg(CExtEditRules::CmdCopy, CN_UPDATE_COMMAND_UI, &copy, nullptr));
    EXPECT_EQ(1, copy.nEnabled);
    combo.EnableWindow(TRUE);
    EXPECT_EQ(0u, combo.m_wndEditHook.GetStyle() & ES_READONLY);
}

TEST_F(ExtComboTest, ClicksOpenAndCloseTheList)
{
    CExtComboBox combo;
    Create(combo, CBS_DROPDOWNLIST);
    kxgui::Activate(m_stage.Host());
    m_stage.Pump();
    CRect rc;
    combo.GetClientRect(&rc);
    const CPoint ptButton(rc.right - 6, rc.CenterPoint().y);
    kxgui::Click(combo.GetSafeHwnd(), ptButton);
    ASSERT_TRUE(m_stage.PumpUntil([&] { return combo.GetDroppedState() != FALSE; }));
    EXPECT_EQ(&combo, CWnd::GetFocus());
    kxgui::Click(combo.GetSafeHwnd(), ptButton);
    EXPECT_TRUE(m_stage.PumpUntil([&] { return combo.GetDroppedState() == FALSE; }));
}

TEST_F(ExtComboTest, HoverMovesOnAndTheFocusedComboStaysHot)
{
    CExtComboBox first, second, focused;
    for (CExtComboBox* pCombo : {&first, &second, &focused})
    {
        const int y = 10 + 40 * static_cast<int>(pCombo == &second) + 80 * static_cast<int>(pCombo == &focused);
        ASSERT_TRUE(pCombo->Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, y, 200, y + 100),
                                   &m_stage.Parent(), 201));
    }
    kxgui::Activate(m_stage.Host());
    focused.SetFocus();
    kxgui::MoveMouseTo(CPoint(0, 0));
    m_stage.Pump();
    auto hover = [](const CExtComboBox& combo) { return (combo.m_bHoverState & CExtComboBox::HOVER_ON) != 0; };
    CRect rc;
    first.GetWindowRect(&rc);
    kxgui::MoveMouseTo(CPoint(rc.left + 20, rc.top + 5));
    ASSERT_TRUE(m_stage.PumpUntil([&] { return hover(first); }));
    second.GetWindowRect(&rc);
    kxgui::MoveMouseTo(CPoint(rc.left + 20, rc.top + 5));
    EXPECT_TRUE(m_stage.PumpUntil([&] { return !hover(first) && hover(second) && hover(focused); }));
}

TEST_F(ExtComboTest, TheEditPartOfADropDownComboStartsHoverAndASimpleOnesDoesNot)
{
    CExtComboBox dropDown, simple;
    ASSERT_TRUE(
        dropDown.Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(10, 10, 200, 110), &m_stage.Parent(), 201));
    ASSERT_TRUE(simple.Create(WS_VISIBLE | WS_VSCROLL | CBS_SIMPLE, CRect(10, 60, 200, 160), &m_stage.Parent(), 202));
    kxgui::Activate(m_stage.Host());
    kxgui::MoveMouseTo(CPoint(0, 0));
    m_stage.Pump();
    auto hover = [](const CExtComboBox& combo) { return (combo.m_bHoverState & CExtComboBox::HOVER_ON) != 0; };
    // onto the middle of each edit part: the moves go to the edit, not to
    // the combo itself, and reach the combo through the pre-translation of
    // the stage's loop
    auto moveOntoEdit = [&](CExtComboBox& combo)
    {
        CRect rc;
        combo.m_wndEditHook.GetClientRect(&rc);
        kxgui::InputScript().MoveTo(combo.m_wndEditHook.m_hWnd, rc.CenterPoint()).Send();
        combo.m_wndEditHook.ClientToScreen(&rc);
        const CPoint pt = rc.CenterPoint();
        ASSERT_TRUE(m_stage.PumpUntil(
            [&]
            {
                POINT ptNow = {};
                return ::GetCursorPos(&ptNow) && ptNow.x == pt.x && ptNow.y == pt.y &&
                       ::WindowFromPoint(ptNow) == combo.m_wndEditHook.m_hWnd;
            }))
            << "the cursor over the edit part";
        m_stage.Pump();
    };
    moveOntoEdit(simple);
    EXPECT_FALSE(hover(simple));
    moveOntoEdit(dropDown);
    EXPECT_TRUE(m_stage.PumpUntil([&] { return hover(dropDown); })) << "hover of the drop-down combo";
}

typedef CExtTimerTakingControl<CExtComboBox> CTimerCombo;

TEST_F(ExtComboTest, DerivedTimerHandlerDecidesOnTheHoverTimer)
{
    auto hover = [](const CExtComboBox& combo) { return (combo.m_bHoverState & CExtComboBox::HOVER_ON) != 0; };
    for (const bool bKeep : {false, true})
    {
        CTimerCombo combo;
        combo.m_nHoverTimerToKeep = bKeep ? combo.m_nHoverTimerID : 0;
        Create(combo, CBS_DROPDOWNLIST);
        kxgui::MoveMouseTo(CPoint(0, 0));
        ASSERT_TRUE(kxgui::Activate(m_stage.Host()));
        m_stage.Pump();
        combo.SetTimer(CTimerCombo::kOwnTimerID, 10, nullptr);
        ASSERT_TRUE(m_stage.PumpUntil([&] { return combo.m_seen.count(CTimerCombo::kOwnTimerID) != 0; }))
            << "the combo's own timer";
        CRect rc;
        combo.GetWindowRect(&rc);
        kxgui::MoveMouseTo(CPoint(rc.left + 20, rc.top + 5));
        ASSERT_TRUE(m_stage.PumpUntil([&] { return combo.m_seen.count(combo.m_nHoverTimerID) != 0; }))
            << "the hover timer in the derived handler, keep " << bKeep;
        ASSERT_TRUE(hover(combo));
        kxgui::MoveMouseTo(CPoint(0, 0));
        combo.m_seen.clear();
        ASSERT_TRUE(m_stage.PumpUntil([&] { return combo.m_seen.count(combo.m_nHoverTimerID) != 0 || !hover(combo); }))
            << "a hover timer tick off the combo, keep " << bKeep;
        // kept, the base never sees the cursor leave
        EXPECT_EQ(bKeep, hover(combo));
        combo.KillTimer(combo.m_nHoverTimerID);
        combo.DestroyWindow();
    }
}

TEST_F(ExtComboTest, TheHotFrameShowsWhileTheMouseIsOverTheCombo)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    CExtComboBox combo, focused;
    Create(combo, CBS_DROPDOWNLIST);
    ASSERT_TRUE(
        focused.Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 80, 200, 180), &m_stage.Parent(), 202));
    kxgui::MoveMouseTo(CPoint(0, 0));
    ASSERT_TRUE(kxgui::Activate(m_stage.Host()));
    focused.SetFocus();
    m_stage.Pump();
    auto frame = [&] { return kxgui::CaptureScreen(combo.GetSafeHwnd()).pixels; };
    const std::vector<uint32_t> cold = frame();
    ASSERT_FALSE(cold.empty());
    CRect rc;
    combo.GetWindowRect(&rc);
    kxgui::MoveMouseTo(CPoint(rc.left + 20, rc.CenterPoint().y));
    EXPECT_TRUE(m_stage.PumpUntil([&] { return frame() != cold; })) << "the hot frame under the mouse";
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_stage.Host()), "combo-hover-xp.png");
    kxgui::MoveMouseTo(CPoint(0, 0));
    EXPECT_TRUE(m_stage.PumpUntil([&] { return frame() == cold; })) << "the cold frame once the mouse left";
}

} // namespace
