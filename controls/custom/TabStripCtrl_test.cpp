/*
 * Tests the tab strip inside a test window, whose child CTabParent records every WM_NOTIFY notice
 * the strip sends. CTestStrip exposes the strip's protected buttons, fonts, flags and button
 * extent so that layout numbers can be checked exactly. The tests cover tab sizes and overlap,
 * painting order and disabled painting checked through screen captures, repaint regions, left and
 * right clicks with their notices, and the vertical mode. The arrow buttons are exercised by
 * sending WM_TIMER ticks directly instead of waiting for them. Each test builds its own strip on
 * the parent made in SetUp, and TearDown destroys both windows.
 */
#include "controls/custom/TabStripCtrl.h"
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Both ON_NOTIFY entries route by this id, so a strip created with another id, such as kStripId +
// 1, is never recorded.
const UINT kStripId = 601;

// A copy of the fields of one NMTABSTRIP, kept after the notice's stack structure is gone.
struct Notice
{
    UINT code;
    int tab;
    POINT pt;
};

class CTabParent : public CWnd
{
public:
    std::vector<Notice> notices;

protected:
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) { Record(pNMHDR); }
    afx_msg void OnRClick(NMHDR* pNMHDR, LRESULT* pResult) { Record(pNMHDR); }
    // The cast holds because hdr is the first member of NMTABSTRIP, so the header's address is the
    // structure's.
    void Record(NMHDR* pNMHDR)
    {
        NMTABSTRIP* p = reinterpret_cast<NMTABSTRIP*>(pNMHDR);
        notices.push_back(Notice{p->hdr.code, p->nTab, p->ptScreen});
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTabParent, CWnd)
ON_NOTIFY(TSN_SELCHANGED, kStripId, OnSelChanged)
ON_NOTIFY(TSN_RCLICK, kStripId, OnRClick)
END_MESSAGE_MAP()

// Lets the tests reach the buttons and fonts.
class CTestStrip : public CTabStripCtrl
{
public:
    CFolderButton& Button(int i) { return m_buttons[i]; }
    int ButtonsExtent() const { return m_nButtonsExtent; }
    CFont& SelectedFont() { return m_fontSelected; }
    DWORD Flags() const { return m_dwFlags; }
};

class TabStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host is 420 by 300 and the parent fills it. WS_CLIPCHILDREN keeps the parent's
        // painting off the strip's pixels in captures.
        m_hHost = kxgui::CreateTestWindow(420, 300, "Tab strip");
        ASSERT_NE(m_hHost, nullptr);
        ASSERT_TRUE(m_parent.Create(nullptr, "parent", WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 420, 300),
                                    CWnd::FromHandle(m_hHost), 1));
    }
    // The parent goes before its host, pending messages are pumped, and AfxDeleteTempMaps frees
    // the temporary wrappers made by FromHandle.
    void TearDown() override
    {
        m_parent.DestroyWindow();
        ::DestroyWindow(m_hHost);
        kxgui::PumpUntilIdle();
        AfxDeleteTempMaps();
    }
    // Invalidating and then calling UpdateWindow forces a WM_PAINT at once, so a capture taken
    // afterwards sees the current state.
    void Show(CWnd& wnd)
    {
        wnd.Invalidate(FALSE);
        wnd.UpdateWindow();
        kxgui::PumpUntilIdle();
    }
    // A point well inside tab i (no scrolling).
    static CPoint Inside(CTabStripCtrl& strip, int i) { return strip.GetTab(i)->m_rect.CenterPoint(); }
    HWND m_hHost = nullptr;
    CTabParent m_parent;
};

// Mirrors nThick in LayoutTabs.
int Thickness()
{
    return ::GetSystemMetrics(SM_CYHSCROLL) + 1;
}

TEST_F(TabStripTest, TabsAreTheirTextPlusPaddingLongAndOverlapByEightPixels)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 40), &m_parent, kStripId, 0));
    // Flags of 0 become horizontal, because Create adds TSF_HORIZONTAL whenever TSF_VERTICAL is
    // absent.
    EXPECT_TRUE(strip.Flags() & TSF_HORIZONTAL);
    const char* texts[] = {"A", "B", "Chapter"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip.AddTab(texts[i]), i);
    EXPECT_EQ(strip.GetTabCount(), 3);
    EXPECT_EQ(strip.GetTab(3), nullptr);

    // fonts may be substituted: measure with the strip's own
    CClientDC dc(&strip);
    CFont* pOld = dc.SelectObject(&strip.SelectedFont());
    int nStart = 0;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(texts[i]);
        CRect rcText(0, 0, 0, 0);
        dc.DrawText(texts[i], -1, &rcText, DT_CALCRECT);
        const CRect& r = strip.GetTab(i)->m_rect;
        // With a text 9 pixels wide and a thickness of 18, tab 0 is (0, 0, 31, 18) and tab 1
        // starts at 23.
        EXPECT_EQ(r, CRect(nStart, 0, nStart + rcText.Width() + 22, Thickness()));
        nStart = r.right - 8;
    }
    dc.SelectObject(pOld);
    // no buttons: the tabs end where the last one ends
    EXPECT_EQ(strip.GetTabsExtent(), strip.GetTab(2)->m_rect.right);
}

TEST_F(TabStripTest, TheSelectedTabIsDrawnOverItsNeighbours)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 40), &m_parent, kStripId, 0));
    for (const char* text : {"A", "B", "C"})
        strip.AddTab(text);
    // Without buttons or scrolling the shift is 0, so strip coordinates are client coordinates
    // here.
    CRect a = strip.GetTab(0)->m_rect;
    // Where A's right side runs under B: black when A lies on top, B's
    // window-coloured face when B does.
    RECT overlap = {a.right - 4, 1, a.right, 4};
    COLORREF black = RGB(0, 0, 0);

    // B is drawn last and its face covers A's edge. In the next step A is drawn last, so its edge
    // shows.
    strip.SetCurSel(1);
    Show(strip);
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(strip.m_hWnd);
    EXPECT_EQ(shot.CountColor(black, overlap), 0);
    EXPECT_EQ(shot.At(a.right - 2, 2), ::GetSysColor(COLOR_WINDOW));

    strip.SetCurSel(0);
    Show(strip);
    shot = kxgui::CaptureScreen(strip.m_hWnd);
    EXPECT_GT(shot.CountColor(black, overlap), 0);
    // the tabs hang from the top; below them the background
    EXPECT_EQ(shot.At(200, Thickness() + 3), ::GetSysColor(COLOR_BTNFACE));
}

// A new selection repaints the tab it leaves and the tab it takes, where
// scrolling has put them, and nothing else.
TEST_F(TabStripTest, SelectingRepaintsOnlyTheOldAndTheNewTab)
{
    CTestStrip strip;
    // The client is 400 by 20, so the buttons are 20 square and take 40.
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"One", "Two", "Three", "Four", "Five"})
        strip.AddTab(text);
    // scrolled by one tab: tab 1 starts right after the buttons
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
    ASSERT_EQ(strip.GetFirstVisible(), 1);
    // The same shift GetScrollShift computes: tab 1's start minus the buttons' length.
    int nShift = strip.GetTab(1)->m_rect.left - strip.ButtonsExtent();
    strip.SetCurSel(1);
    Show(strip);
    // Nothing is left to repaint, so the update region read below holds only what SetCurSel(2)
    // adds.
    ASSERT_FALSE(strip.GetUpdateRect(nullptr, FALSE));

    auto shown = [&](int i)
    {
        CRect rc = strip.GetTab(i)->m_rect;
        rc.OffsetRect(-nShift, 0);
        return rc;
    };
    CRgn update;
    update.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(strip.SetCurSel(2), 2);
    strip.GetUpdateRgn(&update, FALSE);
    for (int i : {1, 2})
    {
        CRect rc = shown(i);
        // Points 12 pixels in from either end lie inside the rectangle that InvalidateTab shifts
        // to the tab's shown place.
        EXPECT_TRUE(update.PtInRegion(rc.left + 12, rc.CenterPoint().y)) << "tab " << i;
        EXPECT_TRUE(update.PtInRegion(rc.right - 12, rc.CenterPoint().y)) << "tab " << i;
    }
    // Tab 3 lies between tabs 2 and 4, so tab 4's rectangle does not touch tab 2's invalidated
    // one.
    EXPECT_FALSE(update.RectInRegion(shown(4))) << "tab 4";
    EXPECT_FALSE(update.PtInRegion(shown(4).right + 5, 5)) << "beyond the tabs";
    Show(strip);

    // an index of no tab: -1 and nothing repainted
    EXPECT_EQ(strip.SetCurSel(5), -1);
    EXPECT_FALSE(strip.GetUpdateRect(nullptr, FALSE));
    EXPECT_EQ(strip.GetCurSel(), 2);
}

TEST_F(TabStripTest, LeftClicksNotifyOnlyANewSelectionAndRightClicksAlwaysNotify)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 40), &m_parent, kStripId, 0));
    for (const char* text : {"A", "B", "C"})
        strip.AddTab(text);
    Show(strip);

    // Tab 0 is the initial selection, so clicking it sends nothing.
    kxgui::Click(strip.m_hWnd, Inside(strip, 0));
    EXPECT_TRUE(m_parent.notices.empty());

    kxgui::Click(strip.m_hWnd, Inside(strip, 2));
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].code, TSN_SELCHANGED);
    EXPECT_EQ(m_parent.notices[0].tab, 2);
    EXPECT_EQ(strip.GetCurSel(), 2);

    // empty strip space: no tab, the point on the screen
    m_parent.notices.clear();
    // These short tabs end well before x = 380, so the right click there hits no tab.
    CPoint empty(380, 8);
    kxgui::Click(strip.m_hWnd, empty, true);
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].code, TSN_RCLICK);
    EXPECT_EQ(m_parent.notices[0].tab, -1);
    CPoint screen = empty;
    strip.ClientToScreen(&screen);
    EXPECT_EQ(CPoint(m_parent.notices[0].pt), screen);

    // a right click on another tab selects it quietly, then notifies
    m_parent.notices.clear();
    kxgui::Click(strip.m_hWnd, Inside(strip, 1), true);
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].code, TSN_RCLICK);
    EXPECT_EQ(m_parent.notices[0].tab, 1);
    EXPECT_EQ(strip.GetCurSel(), 1);

    // SelectTab notifies a change, SetCurSel never; out of range is refused
    m_parent.notices.clear();
    EXPECT_EQ(strip.SetCurSel(0), 0);
    // Tab 0 is already selected, so SelectTab returns 0 without a notice. The out-of-range 5 is
    // refused without one as well.
    EXPECT_EQ(strip.SelectTab(0), 0);
    EXPECT_EQ(strip.SelectTab(5), -1);
    EXPECT_TRUE(m_parent.notices.empty());
    EXPECT_EQ(strip.SelectTab(2), 2);
    EXPECT_EQ(m_parent.notices.size(), 1u);
}

TEST_F(TabStripTest, TabsAddedBeforeTheWindowExistsAreLaidOutWhenItIsCreated)
{
    const CRect rcStrip(10, 10, 410, 40);
    CTestStrip early;
    for (const char* text : {"A", "B", "C"})
        early.AddTab(text);
    ASSERT_TRUE(early.Create(WS_CHILD | WS_VISIBLE, rcStrip, &m_parent, kStripId, TSF_BUTTONS));
    CTestStrip late;
    ASSERT_TRUE(late.Create(WS_CHILD | WS_VISIBLE, rcStrip, &m_parent, kStripId + 1, TSF_BUTTONS));
    for (const char* text : {"A", "B", "C"})
        late.AddTab(text);
    // late has the same rectangle as early. Hiding it keeps it from covering early on screen.
    late.ShowWindow(SW_HIDE);

    ASSERT_GT(early.ButtonsExtent(), 0);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(early.GetTab(i)->m_rect.IsRectEmpty());
        EXPECT_EQ(early.GetTab(i)->m_rect, late.GetTab(i)->m_rect);
    }
    EXPECT_EQ(early.GetTabsExtent(), late.GetTabsExtent());
    // The extent is the buttons' 40 plus tab 2's end.
    EXPECT_EQ(early.GetTabsExtent(), early.ButtonsExtent() + early.GetTab(2)->m_rect.right);

    // the tabs lie after the buttons and a click finds its tab
    Show(early);
    // Unscrolled, the shift is minus the buttons' extent, so a strip point plus ButtonsExtent is
    // its client point.
    kxgui::Click(early.m_hWnd, Inside(early, 1) + CPoint(early.ButtonsExtent(), 0));
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].code, TSN_SELCHANGED);
    EXPECT_EQ(m_parent.notices[0].tab, 1);
}

TEST_F(TabStripTest, HoldingTheNextButtonRepeatsAndStopsAtTheLastTab)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"One", "Two", "Three", "Four", "Five"})
        strip.AddTab(text);
    // A 20-pixel-high strip gives two 20-pixel buttons, so the extent is 40.
    EXPECT_EQ(strip.ButtonsExtent(), 40);
    CFolderButton& next = strip.Button(1);
    CRect rcNext;
    next.GetWindowRect(&rcNext);
    strip.ScreenToClient(&rcNext);
    EXPECT_EQ(rcNext, CRect(20, 0, 40, 20));
    Show(strip);

    {
        kxgui::InputScript input;
        input.MoveTo(strip.m_hWnd, rcNext.CenterPoint()).ButtonDown().Send();
        kxgui::PumpUntilIdle();
        // nothing before the first tick (500 ms)...
        EXPECT_EQ(strip.GetFirstVisible(), 0);
        // ...then one tab per tick; the ticks are driven here, not waited for
        next.SendMessage(WM_TIMER, CFolderButton::idRepeat);
        EXPECT_EQ(strip.GetFirstVisible(), 1);
        // The first tick re-armed the timer at 150 ms and raised the count to 1.
        EXPECT_EQ(next.m_nRepeat, 1);
        next.SendMessage(WM_TIMER, CFolderButton::idRepeat);
        EXPECT_EQ(strip.GetFirstVisible(), 2);
        // and one for the release
        input.ButtonUp().Send();
        kxgui::PumpUntilIdle();
        // Two ticks plus the button's own click on release give three steps.
        EXPECT_EQ(strip.GetFirstVisible(), 3);
    }
    // tab 4 is the last: later commands change nothing
    kxgui::Click(strip.m_hWnd, rcNext.CenterPoint());
    EXPECT_EQ(strip.GetFirstVisible(), 4);
    kxgui::Click(strip.m_hWnd, rcNext.CenterPoint());
    // With five tabs, OnNext stops at index 4.
    EXPECT_EQ(strip.GetFirstVisible(), 4);
    // tabs are hit where they are shown
    Show(strip);
    m_parent.notices.clear();
    // Scrolled to tab 4, the shift is tab 4's start minus 40, so client x 50 lies 10 pixels inside
    // tab 4. Tab 4 is not the selection, so this click notifies.
    kxgui::Click(strip.m_hWnd, CPoint(50, 8));
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].tab, 4);

    // back again with the previous button, pressed by a double click
    CFolderButton& previous = strip.Button(0);
    // The double click goes to DefWindowProc as a press and starts the repeat timer.
    previous.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    // its repeat timer runs (killing it succeeds; the tick below re-arms it)
    EXPECT_TRUE(::KillTimer(previous.m_hWnd, CFolderButton::idRepeat));
    // The count was reset by the press, so this tick steps 4 to 3 and re-arms the timer. The
    // release below steps 3 to 2.
    previous.SendMessage(WM_TIMER, CFolderButton::idRepeat);
    previous.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(strip.GetFirstVisible(), 2);
}

TEST_F(TabStripTest, ADisabledButtonStopsRepeating)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"One", "Two", "Three"})
        strip.AddTab(text);
    CFolderButton& next = strip.Button(1);
    next.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    next.EnableWindow(FALSE);
    // The disabled button kills its timer at this tick and sends no command.
    next.SendMessage(WM_TIMER, CFolderButton::idRepeat);
    EXPECT_EQ(strip.GetFirstVisible(), 0);
    // the timer is gone: killing it again fails
    EXPECT_FALSE(::KillTimer(next.m_hWnd, CFolderButton::idRepeat));
    // The button is re-enabled and released to end the press it still holds.
    next.EnableWindow(TRUE);
    next.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// The release of a held button goes elsewhere when another window takes the
// mouse: the repeat ends with the capture instead of scrolling on by itself.
TEST_F(TabStripTest, LosingTheMouseEndsTheRepeat)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"One", "Two", "Three", "Four", "Five"})
        strip.AddTab(text);
    CFolderButton& next = strip.Button(1);
    CRect rcNext;
    next.GetWindowRect(&rcNext);
    strip.ScreenToClient(&rcNext);
    Show(strip);

    kxgui::InputScript input;
    input.MoveTo(strip.m_hWnd, rcNext.CenterPoint()).ButtonDown().Send();
    // The button takes the capture on the press. Moving the capture to the parent then runs
    // OnCaptureChanged, which kills the repeat.
    ASSERT_TRUE(kxgui::PumpUntil([&] { return ::GetCapture() == next.m_hWnd; }))
        << "the next button taking the mouse on the press";
    ::SetCapture(m_parent.m_hWnd);
    // The release now goes to the parent, so the button sends no click and nothing scrolls.
    input.ButtonUp().Send();
    kxgui::PumpUntilIdle();
    ::ReleaseCapture();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(strip.GetFirstVisible(), 0);
    EXPECT_FALSE(::KillTimer(next.m_hWnd, CFolderButton::idRepeat)) << "the repeat timer still runs";
}

TEST_F(TabStripTest, ADisabledStripShowsOnlyItsBackgroundAndButtons)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"One", "Two", "Three"})
        strip.AddTab(text);
    strip.SetCurSel(1);
    Show(strip);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The tabs area is the client past the 40-pixel buttons: 360 by 20 pixels.
    RECT tabsArea = {40, 0, 400, 20};
    kxgui::PixelBuffer enabled = kxgui::CaptureScreen(strip.m_hWnd);
    EXPECT_LT(enabled.CountColor(face, tabsArea), 360 * 20);

    strip.EnableWindow(FALSE);
    kxgui::PumpUntilIdle();
    kxgui::PixelBuffer disabled = kxgui::CaptureScreen(strip.m_hWnd);
    // Draw returns early when disabled, so every pixel there is the background face.
    EXPECT_EQ(disabled.CountColor(face, tabsArea), 360 * 20);
    // the buttons still show their frame and arrow
    EXPECT_LT(disabled.CountColor(face, RECT{0, 0, 40, 20}), 40 * 20);
    kxgui::SaveArtifact(disabled, "tabstrip_disabled.png");
}

TEST_F(TabStripTest, AnEmptiedStripPaintsClicksAndScrollsWithoutNotices)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"One", "Two", "Three", "Four"})
        strip.AddTab(text);
    strip.SetCurSel(3);
    // Two idNext commands move the first visible tab from 0 to 2.
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(CTabStripCtrl::idNext, BN_CLICKED),
                      reinterpret_cast<LPARAM>(strip.Button(1).m_hWnd));
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(CTabStripCtrl::idNext, BN_CLICKED),
                      reinterpret_cast<LPARAM>(strip.Button(1).m_hWnd));
    ASSERT_EQ(strip.GetFirstVisible(), 2);

    // DeleteAllTabs returns 1 whatever it removed.
    EXPECT_EQ(strip.DeleteAllTabs(), 1);
    EXPECT_EQ(strip.GetTabCount(), 0);
    Show(strip);
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(strip.m_hWnd);
    EXPECT_EQ(shot.CountColor(::GetSysColor(COLOR_BTNFACE), RECT{40, 0, 400, 20}), 360 * 20);

    // refilled, the row is scrolled and selected as it was
    for (const char* text : {"One", "Two", "Three", "Four"})
        strip.AddTab(text);
    EXPECT_EQ(strip.GetCurSel(), 3);
    // The selection and the scroll position survive DeleteAllTabs, so four new tabs show as
    // before.
    EXPECT_EQ(strip.GetFirstVisible(), 2);
    // Scrolled to tab 2, client x = 40 + 12 is 12 pixels inside tab 2. That point lies beyond tab
    // 1's end, so tab 1's region does not take it first.
    EXPECT_EQ(strip.HitTest(strip.ButtonsExtent() + 12, 10), 2);
    EXPECT_EQ(strip.DeleteAllTabs(), 1);

    m_parent.notices.clear();
    kxgui::Click(strip.m_hWnd, CPoint(60, 8));
    ::SendMessageA(strip.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 8));
    // These clicks land on the next and previous buttons. OnNext cannot move past an empty list,
    // and neither button sends WM_NOTIFY.
    kxgui::Click(strip.m_hWnd, CPoint(30, 10));
    kxgui::Click(strip.m_hWnd, CPoint(10, 10));
    EXPECT_TRUE(m_parent.notices.empty());
    // With no tabs, no region can hold the point.
    EXPECT_EQ(strip.HitTest(60, 8), -1);
}

TEST_F(TabStripTest, VerticalStripsTurnTheirTabsAndText)
{
    CTestStrip strip;
    // 258 = 0x102: buttons, vertical
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 290), &m_parent, kStripId, 258));
    EXPECT_FALSE(strip.Flags() & TSF_HORIZONTAL);
    for (const char* text : {"Angle 1", "Angle 2", "Angle 3"})
        strip.AddTab(text);
    strip.SetCurSel(1);
    // The vertical client is 20 wide, so the buttons are 20 square and stacked 40 down.
    EXPECT_EQ(strip.ButtonsExtent(), 40);
    EXPECT_EQ(strip.GetTabsExtent(), 40 + strip.GetTab(2)->m_rect.bottom);
    const CRect& first = strip.GetTab(0)->m_rect;
    const CRect& second = strip.GetTab(1)->m_rect;
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.Width(), Thickness());
    // Vertical tabs overlap by kOverlap down the strip, just as horizontal ones overlap along it.
    EXPECT_EQ(second.top, first.bottom - 8);
    Show(strip);

    // tabs start after the buttons; a click in the second one selects it
    m_parent.notices.clear();
    // Ten pixels past tab 0's end lies in tab 1, already the selection, so no notice is sent.
    kxgui::Click(strip.m_hWnd, CPoint(10, 40 + first.bottom + 10));
    ASSERT_EQ(m_parent.notices.size(), 0u) << "tab 1 was already selected";
    kxgui::Click(strip.m_hWnd, CPoint(10, 40 + first.top + 20));
    ASSERT_EQ(m_parent.notices.size(), 1u);
    EXPECT_EQ(m_parent.notices[0].tab, 0);

    // the text stays inside its tab
    strip.SetCurSel(1);
    Show(strip);
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(strip.m_hWnd);
    COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    // The band keeps kTextInset from both ends of tab 1, so this shows the rotated text starting
    // inside its tab.
    int inside = shot.CountColor(text, RECT{1, 40 + second.top + 10, 20, 40 + second.bottom - 10});
    EXPECT_GT(inside, 0);
    kxgui::SaveArtifact(shot, "tabstrip_vertical.png");
}

TEST_F(TabStripTest, Screenshots)
{
    CTestStrip strip;
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 30), &m_parent, kStripId, TSF_BUTTONS));
    for (const char* text : {"Video", "Audio 1", "Audio 2", "Subtitles"})
        strip.AddTab(text);
    strip.SetCurSel(1);
    Show(strip);
    kxgui::SaveArtifact(kxgui::CaptureScreen(strip.m_hWnd), "tabstrip_horizontal.png");

    // the next button held down
    kxgui::InputScript input;
    // (30, 10) is inside the next button, which spans x 20 to 40. While held, its picture is drawn
    // one pixel down and right.
    input.MoveTo(strip.m_hWnd, CPoint(30, 10)).ButtonDown().Send();
    kxgui::PumpUntilIdle();
    kxgui::PixelBuffer pressed = kxgui::CaptureScreen(strip.m_hWnd);
    input.ButtonUp().Send();
    kxgui::PumpUntilIdle();
    kxgui::SaveArtifact(pressed, "tabstrip_button_pressed.png");
}

} // namespace
