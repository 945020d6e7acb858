// Check boxes and radio buttons driven by real input: the check cycles of
// two- and three-state boxes, the arrow keys moving a group's check past
// disabled buttons, clicks on checked radio buttons and the dialog code; and
// the record a check box paints from, and the font of a record without one.
#include "uitoolkit/controls/ExtCheckBox.h"

#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/support/ControlStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace check_box_test
{

// Records the control ID of every BN_CLICKED it receives, in arrival order, so tests can check
// which buttons notified; every command still goes on to CWnd.
class CCommandParent : public CWnd
{
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The high word carries the notification code and the low word the control ID.
        if (HIWORD(wParam) == BN_CLICKED)
            commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

// Each test gets a fresh paint manager, so g_PaintManager is usable by the controls, and a 300 by
// 200 parent on an activated stage.
class ExtCheckBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        ASSERT_TRUE(m_parent.Create(nullptr, "buttons", WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 300, 200),
                                    &m_stage.Parent(), 2));
        kxgui::Activate(m_stage.Host());
        // The pointer is parked at 295,195, away from every button the tests create, so no control
        // starts out hot.
        kxgui::InputScript().MoveTo(m_stage.Host(), {295, 195}).Send();
        m_stage.Pump();
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        // The parent and its buttons are destroyed before the paint manager they draw with is
        // removed.
        g_PaintManager.InstallPaintManager(nullptr);
    }
    // Clicks near the left edge at half the client height, e.g. at 8,10 on a 20 pixel tall box,
    // then pumps so the click's messages are handled before the test reads any state.
    void ClickAndPump(CWnd& wnd)
    {
        CRect rc;
        wnd.GetClientRect(&rc);
        kxgui::InputScript().Click(wnd.GetSafeHwnd(), {8, rc.Height() / 2}).Send();
        m_stage.Pump();
    }

    kxtest::ControlStage m_stage{300, 200, "Check boxes"};
    CCommandParent m_parent;
};

TEST_F(ExtCheckBoxTest, ClicksCycleTheCheckState)
{
    CExtCheckBox three, two;
    ASSERT_TRUE(
        three.Create("Three states", WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, CRect(10, 10, 200, 30), &m_parent, 401));
    ASSERT_TRUE(
        two.Create("Two states", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 40, 200, 60), &m_parent, 402));
    ASSERT_TRUE(three.Is3State());
    std::vector<int> seen;
    // A three-state box cycles 0 to 1 to 2 and back to 0.
    for (int i = 0; i < 3; ++i)
    {
        ClickAndPump(three);
        seen.push_back(three.GetCheck());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0}), seen);
    seen.clear();
    // A two-state box only toggles between 0 and 1.
    for (int i = 0; i < 2; ++i)
    {
        ClickAndPump(two);
        seen.push_back(two.GetCheck());
    }
    EXPECT_EQ((std::vector<int>{1, 0}), seen);
    // Each of the five clicks must produce exactly one BN_CLICKED, in click order.
    EXPECT_EQ((std::vector<UINT>{401, 401, 401, 402, 402}), m_parent.commands);
    EXPECT_EQ(0, three.m_bBoxPressed); // the button went up again
}

// Keeps the records it is handed, and the font selected while its glyph is
// drawn (the caption is drawn by then).
class CRecordingCheckBox : public CExtCheckBox
{
public:
    // Copies of the records, one per RenderCheckBox call.
    std::vector<CExtPaintManager::PushButtonParams> m_records;
    HGDIOBJ m_hCaptionFont = nullptr;

    void RenderCheckBox(CDC& dc, CExtPaintManager::PushButtonParams& params) override
    {
        m_records.push_back(params);
        CExtCheckBox::RenderCheckBox(dc, params);
    }
    void DrawCheckGlyph(CDC& dc, const CRect& rcGlyph, const CExtPaintManager::PushButtonParams& params) override
    {
        // The font selected in the DC at glyph time, captured before the base draws the glyph.
        m_hCaptionFont = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT);
        CExtCheckBox::DrawCheckGlyph(dc, rcGlyph, params);
    }
    // Paints into an off-screen 200 by 20 canvas with a transparent background. The returned
    // reference points into m_records, so the next Paint may invalidate it; use it before painting
    // again.
    const CExtPaintManager::PushButtonParams& Paint(bool bHonourMirroring)
    {
        kxgui::DibCanvas canvas(200, 20);
        CDC* pDC = CDC::FromHandle(canvas.Dc());
        PaintFace(*pDC, true, bHonourMirroring);
        return m_records.back();
    }
};

TEST_F(ExtCheckBoxTest, TheRecordIsFilledAsThePushButtonFillsItsOwn)
{
    CRecordingCheckBox plain, multi;
    ASSERT_TRUE(plain.Create("Plain", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 200, 30), &m_parent, 403));
    ASSERT_TRUE(
        multi.Create("Multi", WS_VISIBLE | BS_AUTOCHECKBOX | BS_MULTILINE, CRect(10, 40, 200, 60), &m_parent, 404));
    // Only BS_MULTILINE turns on word breaking in the record.
    EXPECT_FALSE(plain.Paint(true).WordBreak);
    EXPECT_TRUE(multi.Paint(true).WordBreak);

    plain.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    // The right-to-left layout reaches the record only when mirroring is honoured.
    EXPECT_TRUE(plain.Paint(true).ForceRightToLeft);
    EXPECT_FALSE(plain.Paint(false).ForceRightToLeft);

    EXPECT_FALSE(plain.Paint(false).SeparateDropDown);
    // The state is set directly rather than through input, to test only the record.
    plain.m_bState |= CExtButton::STATE_SPLIT_ARROW;
    EXPECT_TRUE(plain.Paint(false).SeparateDropDown);
    // a press on the arrow part shows the arrow part pushed, not the face
    plain.m_bState |= CExtButton::STATE_PUSHED;
    plain.m_nPressedPart = CExtButton::PART_ARROW;
    const CExtPaintManager::PushButtonParams& pressed = plain.Paint(false);
    EXPECT_TRUE(pressed.DropDownPushed);
    EXPECT_FALSE(pressed.Pushed);
}

// Renders the same record once without a font and once with the theme's normal font; identical
// pixels show that the null font falls back to FontNormal.
TEST_F(ExtCheckBoxTest, ARecordWithoutAFontDrawsInTheThemesNormalFont)
{
    CRecordingCheckBox box;
    ASSERT_TRUE(box.Create("Caption", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 200, 30), &m_parent, 405));
    auto render = [&box](HFONT hFont)
    {
        kxgui::DibCanvas canvas(190, 20);
        CExtPaintManager::PushButtonParams params(&box, true, CRect(0, 0, 190, 20), "Caption", nullptr, false, false,
                                                  false, false, true, true, false, false, DT_LEFT | DT_VCENTER, hFont);
        box.RenderCheckBox(*CDC::FromHandle(canvas.Dc()), params);
        return canvas.Pixels();
    };
    const HFONT hThemeFont = static_cast<HFONT>(g_PaintManager->FontNormal.GetSafeHandle());
    ASSERT_NE(hThemeFont, nullptr);
    const kxgui::PixelBuffer fontless = render(nullptr);
    // the theme's own font, so a paint leaves no font of its own behind
    EXPECT_EQ(box.m_hCaptionFont, static_cast<HGDIOBJ>(hThemeFont));
    // The area from x 20 to 190 holds 170 by 20 = 3400 pixels, so fewer white pixels than that
    // means something non-white was drawn there.
    EXPECT_LT(fontless.CountColor(RGB(255, 255, 255), {20, 0, 190, 20}), 170 * 20) << "no caption drawn";
    EXPECT_EQ(fontless.pixels, render(hThemeFont).pixels);
}

// Four radios with IDs 501 to 504, 25 pixels apart. Only the first has WS_GROUP and WS_TABSTOP, so
// all four form one dialog group. The push button's WS_GROUP starts the next group and so ends the
// radios' group. The third radio is disabled, so the arrow keys must pass over it.
class ExtRadioTest : public ExtCheckBoxTest
{
protected:
    void SetUp() override
    {
        ExtCheckBoxTest::SetUp();
        for (int i = 0; i < 4; ++i)
        {
            m_radios.push_back(std::make_unique<CExtRadioButton>());
            const DWORD dwStyle = WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
            ASSERT_TRUE(
                m_radios[i]->Create("Radio", dwStyle, CRect(10, 10 + 25 * i, 200, 30 + 25 * i), &m_parent, 501 + i));
        }
        ASSERT_TRUE(
            m_after.Create("After", WS_VISIBLE | WS_GROUP | BS_PUSHBUTTON, CRect(10, 120, 100, 140), &m_parent, 510));
        m_radios[2]->EnableWindow(FALSE);
    }
    void TearDown() override
    {
        // The radio objects are destroyed first, while their parent still exists.
        m_radios.clear();
        ExtCheckBoxTest::TearDown();
    }
    std::vector<int> Checks() const
    {
        std::vector<int> checks;
        for (const auto& p : m_radios)
            checks.push_back(p->GetCheck());
        return checks;
    }
    // Gives the radio the focus and pumps before sending the key, so the keystroke arrives at that
    // radio.
    void Key(CExtRadioButton& radio, WORD vk)
    {
        radio.SetFocus();
        m_stage.Pump();
        kxgui::InputScript().Key(vk).Send();
        m_stage.Pump();
    }

    std::vector<std::unique_ptr<CExtRadioButton>> m_radios;
    CButton m_after;
};

TEST_F(ExtRadioTest, DownWrapsToTheFirstAndSkipsDisabledOnes)
{
    m_radios[3]->SendMessage(BM_SETCHECK, 1);
    // Down from the last radio wraps to the first. Both the check and the tab stop move there, and
    // only the newly checked radio notifies.
    Key(*m_radios[3], VK_DOWN);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), Checks());
    EXPECT_EQ(m_radios[0].get(), CWnd::GetFocus());
    EXPECT_NE(0u, m_radios[0]->GetStyle() & WS_TABSTOP);
    EXPECT_EQ(0u, m_radios[3]->GetStyle() & WS_TABSTOP);
    EXPECT_EQ((std::vector<UINT>{501}), m_parent.commands);

    Key(*m_radios[0], VK_RIGHT);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Checks());
    Key(*m_radios[1], VK_DOWN); // the disabled third is passed over
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), Checks());
    // Up from the fourth radio also passes over the disabled third.
    Key(*m_radios[3], VK_UP);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Checks());
}

TEST_F(ExtRadioTest, ClicksKeepOneButtonChecked)
{
    ClickAndPump(*m_radios[1]);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Checks());
    ClickAndPump(*m_radios[3]);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), Checks());
    ClickAndPump(*m_radios[3]); // a checked one stays checked and still notifies
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), Checks());
    EXPECT_EQ((std::vector<UINT>{502, 504, 504}), m_parent.commands);
    // The dialog code marks the control as a radio button to the dialog manager.
    EXPECT_NE(0, m_radios[0]->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON);
}

// Keeps the state index of the last glyph it drew.
class CGlyphWatchingCheckBox : public CExtCheckBox
{
public:
    // Stays at -1 until the first glyph is drawn.
    int m_nLastGlyph = -1;
    bool DrawBox(CDC& dc, const CRect& rcGlyph, int nStateIndex) override
    {
        m_nLastGlyph = nStateIndex;
        return CExtCheckBox::DrawBox(dc, rcGlyph, nStateIndex);
    }
};

// A press whose button up or Space up goes to another window, because the
// focus moved on meanwhile, leaves the box drawn neither hot nor pressed.
TEST_F(ExtCheckBoxTest, APressEndsWithTheFocusThoughItsReleaseGoesElsewhere)
{
    CGlyphWatchingCheckBox a;
    CExtCheckBox b;
    ASSERT_TRUE(a.Create("A", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 10, 200, 30), &m_parent, 406));
    ASSERT_TRUE(b.Create("B", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 40, 200, 60), &m_parent, 407));
    m_stage.Pump();
    // A point near the left edge of the 20 pixel tall box, where the press lands on it.
    const POINT ptGlyph = {6, 10};
    // A point on the parent outside both boxes, where the mouse release happens.
    const POINT ptOff = {250, 150};
    struct Case
    {
        const char* what;
        std::function<void()> press;
        BYTE bPressed;
        std::function<void()> release;
    };
    // Each case gives a way to press the box, the bit the press must set in m_bBoxPressed, and a
    // release that arrives after the focus has moved to b.
    const Case cases[] = {
        {"the mouse", [&] { kxgui::InputScript().MoveTo(a.m_hWnd, ptGlyph).ButtonDown().Send(); },
         CExtCheckBox::BOX_MOUSE_DOWN, [&] { kxgui::InputScript().MoveTo(m_parent.m_hWnd, ptOff).ButtonUp().Send(); }},
        {"Space",
         [&]
         {
             a.SetFocus();
             m_stage.Pump();
             kxgui::InputScript().KeyDown(VK_SPACE).Send();
         },
         CExtCheckBox::BOX_SPACE_DOWN, [] { kxgui::InputScript().KeyUp(VK_SPACE).Send(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared so that each case starts from a box at rest.
        a.m_bBoxPressed = 0; // each case from a box at rest
        c.press();
        m_stage.Pump();
        ASSERT_EQ(a.m_bBoxPressed, c.bPressed);
        // Moving the focus before the release is what sends the button up or Space up to another
        // window.
        b.SetFocus();
        m_stage.Pump();
        c.release();
        m_stage.Pump();
        EXPECT_EQ(a.m_bBoxPressed, 0);
        // Forces a synchronous repaint, so m_nLastGlyph reflects the state after the press has
        // ended.
        a.Invalidate();
        a.UpdateWindow();
        EXPECT_EQ(a.m_nLastGlyph, 0) << "the glyph unchecked, neither hot nor pressed";
        EXPECT_EQ(a.GetCheck(), 0);
        // A press that ended this way must neither check the box nor notify the parent.
        EXPECT_TRUE(m_parent.commands.empty());
    }
}

// Space pressed during a mouse press is ignored by the button, yet the box
// follows it. Released off the box, the press leaves the button nothing to
// end; when the focus then moves on before Space comes up elsewhere, the box
// no longer shows that Space held.
TEST_F(ExtCheckBoxTest, SpaceHeldThroughAMousePressEndsWithTheFocus)
{
    CGlyphWatchingCheckBox a;
    CExtCheckBox b;
    ASSERT_TRUE(a.Create("A", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 10, 200, 30), &m_parent, 408));
    ASSERT_TRUE(b.Create("B", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 40, 200, 60), &m_parent, 409));
    m_stage.Pump();
    kxgui::InputScript().MoveTo(a.m_hWnd, {6, 10}).ButtonDown().Send();
    m_stage.Pump();
    ASSERT_EQ(::GetFocus(), a.m_hWnd) << "the pressed box takes the focus";
    kxgui::InputScript().KeyDown(VK_SPACE).Send();
    m_stage.Pump();
    // Both bits are set: the mouse press and the Space held during it.
    ASSERT_EQ(a.m_bBoxPressed, CExtCheckBox::BOX_MOUSE_DOWN | CExtCheckBox::BOX_SPACE_DOWN);
    kxgui::InputScript().MoveTo(m_parent.m_hWnd, {250, 150}).ButtonUp().Send();
    m_stage.Pump();
    // Releasing the mouse off the box ends the button's hover, push, tracking and key press state,
    // while the box still shows Space held.
    ASSERT_EQ(a.GetState() & (CExtButton::STATE_HOVER | CExtButton::STATE_PUSHED | CExtButton::STATE_MOUSE_TRACKING |
                              CExtButton::STATE_KEY_PRESS),
              0)
        << "the button's own press over";
    b.SetFocus();
    m_stage.Pump();
    // The Space up now goes to b, which never saw the Space down.
    kxgui::InputScript().KeyUp(VK_SPACE).Send();
    m_stage.Pump();
    EXPECT_EQ(a.m_bBoxPressed, 0);
    EXPECT_EQ(a.m_nLastGlyph, 0) << "the glyph unchecked, neither hot nor pressed";
    EXPECT_EQ(a.GetCheck(), 0);
    // Neither box may change its check or notify the parent.
    EXPECT_EQ(b.GetCheck(), 0);
    EXPECT_TRUE(m_parent.commands.empty());
}

} // namespace
