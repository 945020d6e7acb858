// The colour popup menu tracked under a real owner frame: choosing by mouse
// and keyboard, the notifications and where they go, the size and the
// initial colour, and screenshots in two themes.
#include "uitoolkit/commands/ExtPopupColorMenuWnd.h"

#include "framework/win/AfxMsg.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace popup_color_menu_wnd_test
{

// Holds one notification as received: the registered message and its two parameters.
struct Notice
{
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// Records the colour notifications it receives.
class CColorOwnerFrame : public CFrameWnd
{
public:
    afx_msg LRESULT OnChanged(WPARAM wParam, LPARAM lParam)
    {
        // Each registered colour message is recorded under its own number, so tests can count and
        // filter them.
        return Record(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged, wParam, lParam);
    }
    afx_msg LRESULT OnFinally(WPARAM wParam, LPARAM lParam)
    {
        return Record(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, wParam, lParam);
    }
    afx_msg LRESULT OnCustom(WPARAM wParam, LPARAM lParam)
    {
        return Record(CExtPopupColorMenuWnd::g_nMsgNotifyCustColor, wParam, lParam);
    }
    LRESULT Record(UINT nMsg, WPARAM wParam, LPARAM lParam)
    {
        m_notices.push_back(Notice{nMsg, wParam, lParam});
        return 0;
    }
    int Count(UINT nMsg) const
    {
        int n = 0;
        // Counts the recorded notices with message number nMsg; this is 0 when none arrived.
        for (const Notice& notice : m_notices)
            n += notice.Message == nMsg ? 1 : 0;
        return n;
    }
    const Notice* Last(UINT nMsg) const
    {
        // Searches from the end so the most recent notice wins, and returns null when the message
        // never came.
        for (auto it = m_notices.rbegin(); it != m_notices.rend(); ++it)
            if (it->Message == nMsg)
                return &*it;
        return nullptr;
    }

    // Ignores the tear-off: no bar is supplied.
    afx_msg LRESULT OnTearOff(WPARAM, LPARAM)
    {
        // Only counts the requests. No bar is created, so the menu stays open after a tear-off.
        ++m_nTearOffs;
        return 0;
    }
    // The bits per pixel of the surface the left area is offered on.
    afx_msg LRESULT OnLeftArea(WPARAM, LPARAM lParam)
    {
        // lParam carries the left-area record that PaintFinished builds on its stack, so it is
        // read only during this call.
        const auto* pRecord = reinterpret_cast<const CExtPopupMenuWnd::LeftAreaDrawRecord_t*>(lParam);
        DIBSECTION ds = {};
        const HGDIOBJ hBitmap = ::GetCurrentObject(pRecord->m_pDC->GetSafeHdc(), OBJ_BITMAP);
        // The value is 0 when the selected bitmap is not a DIB section, and -1 until any left area
        // has been offered.
        m_nLeftAreaDibBits = ::GetObjectA(hBitmap, sizeof(ds), &ds) == sizeof(ds) ? ds.dsBmih.biBitCount : 0;
        return 0;
    }

    // Notices are kept in the order received, so Last finds the newest.
    std::vector<Notice> m_notices;
    int m_nTearOffs = 0;
    int m_nLeftAreaDibBits = -1;
    DECLARE_MESSAGE_MAP()
};
// Colour messages reach only the window the menu notifies, while the tear-off and left-area
// messages go to its command target.
BEGIN_MESSAGE_MAP(CColorOwnerFrame, CFrameWnd)
ON_REGISTERED_MESSAGE(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged, OnChanged)
ON_REGISTERED_MESSAGE(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, OnFinally)
ON_REGISTERED_MESSAGE(CExtPopupColorMenuWnd::g_nMsgNotifyCustColor, OnCustom)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgTearOff, OnTearOff)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgPopupDrawLeftArea, OnLeftArea)
END_MESSAGE_MAP()

// Lets a test put its own colours in the grid.
class CTestColorMenu : public CExtPopupColorMenuWnd
{
public:
    // The old entries are freed and replaced with heap entries, since the menu deletes each entry
    // it holds.
    void SetColors(const std::vector<COLORREF>& colors)
    {
        RemoveAllColors();
        for (COLORREF clr : colors)
            m_colors.push_back(new COLORREF_TABLE_ENTRY(0, clr, "test"));
    }
    // Exposes the rectangle of the last tip the base menu placed, so a test can compare it with
    // the bar.
    const CRect& TipArea() const { return m_rcTipArea; }
};

// Asks for a notification again from inside the one that runs: an owner's
// override reached while the colour is looked up.
class CReenteringColorMenu : public CExtPopupColorMenuWnd
{
public:
    COLORREF GetColorAt(int nIndex) const override
    {
        // m_nLookUps is mutable, so the count can rise inside a const override.
        ++m_nLookUps;
        // Only the first lookup asks again. The guard should make that inner call return before it
        // looks up a colour, which would raise the count.
        if (m_nLookUps == 1)
            const_cast<CReenteringColorMenu*>(this)->NotifyColor(true);
        return CExtPopupColorMenuWnd::GetColorAt(nIndex);
    }
    void SetHoverIndex(int nIndex) { m_nHoverIndex = nIndex; }
    mutable int m_nLookUps = 0;
};

// Real pointer moves onto a cell, by way of another one and each seen apart:
// the pointer may rest on the cell already, and moves that end where they
// began are not reported.
void MoveOverCell(CExtPopupColorMenuWnd* pMenu, int nCell)
{
    // Moves to cell 1 for cell 0, and to cell 0 for any other cell, so the final move always
    // changes the hover and posts a preview.
    for (int n : {nCell == 0 ? 1 : 0, nCell})
    {
        kxgui::InputScript().MoveTo(pMenu->GetSafeHwnd(), pMenu->GetCellRect(n).CenterPoint()).Send();
        // Each move is delivered before the next one is sent, so the menu sees the two moves
        // separately.
        kxgui::PumpUntilIdle();
    }
}

const DWORD kStill = CExtPopupMenuWnd::TRACK_NO_ANIMATION;
// An arbitrary cookie that tests compare against lParam to check it comes back unchanged.
const LPARAM kCookie = 0x5A17;

class PopupColorMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        m_pFrame = NewFrame("colours", CRect(0, 0, 640, 480));
        // A second frame, separate from the command target, so tests can tell which window a
        // notification reached.
        m_pOther = NewFrame("other", CRect(650, 0, 800, 100));
        kxgui::Activate(m_pFrame->GetSafeHwnd());
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        // A failed test can leave a popup open, and it is closed here before the frames go away.
        CloseActivePopupTree();
        g_PaintManager.InstallPaintManager(nullptr);
        m_pFrame->DestroyWindow();
        m_pOther->DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    static CColorOwnerFrame* NewFrame(LPCTSTR lpszTitle, const CRect& rc)
    {
        auto* pFrame = new CColorOwnerFrame;
        EXPECT_TRUE(pFrame->Create(nullptr, lpszTitle, WS_OVERLAPPEDWINDOW, rc));
        pFrame->ShowWindow(SW_SHOW);
        return pFrame;
    }
    // A menu tracked at (100, 120) whose notifications go to hWndNotify.
    CExtPopupColorMenuWnd* Track(HWND hWndNotify, COLORREF* pResult, DWORD dwFlags = kStill)
    {
        auto* pMenu = new CExtPopupColorMenuWnd;
        // A null hWndNotify leaves notifications to fall back to the command target, m_pFrame.
        pMenu->m_hWndNotifyColorChanged = hWndNotify;
        pMenu->m_lParamCookie = kCookie;
        pMenu->m_pClrResult = pResult;
        // This colour is what the default button reports when chosen.
        pMenu->m_clrDefault = RGB(1, 2, 3);
        // The menu is created for m_pFrame, which makes that frame the command target.
        if (!pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()) || !pMenu->TrackPopupMenu(dwFlags, 100, 120))
            return nullptr;
        // Geometry is read only after the animations have ended; until then the handlers return
        // early.
        if (!kxtest::WaitForPopupAnimations())
        {
            ADD_FAILURE() << "the popup animations never ended";
            return nullptr;
        }
        return pMenu;
    }

    CWinApp m_app{"Kestrelux"};
    CColorOwnerFrame* m_pFrame = nullptr;
    CColorOwnerFrame* m_pOther = nullptr;
};

TEST_F(PopupColorMenuTest, ClickOnACellPreviewsChoosesAndCloses)
{
    COLORREF clrResult = 0xFFFFFFFF;
    CExtPopupColorMenuWnd* pMenu = Track(m_pOther->GetSafeHwnd(), &clrResult);
    ASSERT_NE(pMenu, nullptr);
    const COLORREF clrCell = pMenu->GetColorAt(10);
    // The pointer rests on the cell first, so the release finds that cell already marked.
    MoveOverCell(pMenu, 10);
    kxgui::Click(pMenu->GetSafeHwnd(), pMenu->GetCellRect(10).CenterPoint());
    kxgui::PumpUntilIdle();

    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(clrResult, clrCell);
    const Notice* pPreview = m_pOther->Last(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged);
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(pPreview->WParam, clrCell);
    const Notice* pFinal = m_pOther->Last(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
    ASSERT_NE(pFinal, nullptr);
    EXPECT_EQ(pFinal->WParam, clrCell);
    EXPECT_EQ(pFinal->LParam, kCookie);
    // One click posts the final colour once. m_pFrame receives nothing because a notification
    // window is set.
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally), 1);
    EXPECT_TRUE(m_pFrame->m_notices.empty());
}

TEST_F(PopupColorMenuTest, AReleaseOverACellChoosesTheCellTheKeyboardMovedTo)
{
    COLORREF clrResult = 0;
    CExtPopupColorMenuWnd* pMenu = Track(m_pOther->GetSafeHwnd(), &clrResult);
    ASSERT_NE(pMenu, nullptr);
    bool bPassOn = false;
    // Starting from nothing marked, Right marks cell 0 and Down marks cell 8 in the 8-column grid.
    EXPECT_TRUE(pMenu->OnKeyDown(VK_RIGHT, 1, 0, bPassOn));
    EXPECT_TRUE(pMenu->OnKeyDown(VK_DOWN, 1, 0, bPassOn));
    EXPECT_EQ(pMenu->GetHoverIndex(), 8);
    const COLORREF clrCell = pMenu->GetColorAt(8);
    // The test is only meaningful if cell 21 holds a different colour from the marked cell 8.
    ASSERT_NE(clrCell, pMenu->GetColorAt(21));
    // a press is not handled; the release over a cell chooses the marked one
    EXPECT_FALSE(pMenu->OnMouseClick(WM_LBUTTONDOWN, pMenu->GetCellRect(21).CenterPoint(), bPassOn));
    EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONUP, pMenu->GetCellRect(21).CenterPoint(), bPassOn));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(clrResult, clrCell);
    const Notice* pFinal = m_pOther->Last(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
    ASSERT_NE(pFinal, nullptr);
    EXPECT_EQ(pFinal->WParam, clrCell);
    // the keyboard moves were previewed
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged), 2);
}

TEST_F(PopupColorMenuTest, ButtonsNotifyTheCommandTargetWhenNoWindowIsSet)
{
    const struct
    {
        bool Custom;
        UINT Message;
        WPARAM WParam;
        COLORREF Result;
    } cases[] = {
        {true, CExtPopupColorMenuWnd::g_nMsgNotifyCustColor, 0, 0xFFFFFFFE},
        {false, CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const auto& c : cases)
    {
        m_pFrame->m_notices.clear();
        COLORREF clrResult = 0x123456;
        CExtPopupColorMenuWnd* pMenu = Track(nullptr, &clrResult);
        ASSERT_NE(pMenu, nullptr);
        const CRect rcButton = c.Custom ? pMenu->GetCustomButtonRect() : pMenu->GetDefaultButtonRect();
        ASSERT_FALSE(rcButton.IsRectEmpty());
        EXPECT_EQ(pMenu->HitTestColor(rcButton.CenterPoint()),
                  c.Custom ? CExtPopupColorMenuWnd::IDX_CUSTOM_BUTTON : CExtPopupColorMenuWnd::IDX_DEFAULT_BUTTON);
        // the pointer comes to the button before it is released there
        bool bPassOn = false;
        // The move sets the hover to the button, because the release chooses whatever is hovered.
        EXPECT_TRUE(pMenu->OnMouseMove(0, rcButton.CenterPoint(), bPassOn));
        EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONUP, rcButton.CenterPoint(), bPassOn));
        // The menu closes through its queue, which a busy machine delivers late.
        EXPECT_TRUE(kxgui::PumpUntil([] { return !IsPopupTrackingActive(); })) << "the menu to close";
        kxgui::PumpUntilIdle();
        EXPECT_EQ(clrResult, c.Result);
        const Notice* pNotice = m_pFrame->Last(c.Message);
        ASSERT_NE(pNotice, nullptr) << c.Custom;
        EXPECT_EQ(pNotice->WParam, c.WParam);
        EXPECT_EQ(pNotice->LParam, kCookie);
        // With no notification window set, every notice goes to the command target and none to
        // m_pOther.
        EXPECT_TRUE(m_pOther->m_notices.empty());
    }
}

TEST_F(PopupColorMenuTest, ClosingWithoutAChoiceNotifiesNothing)
{
    COLORREF clrResult = 0x123456;
    // Enter with nothing hovered
    CExtPopupColorMenuWnd* pMenu = Track(m_pOther->GetSafeHwnd(), &clrResult);
    ASSERT_NE(pMenu, nullptr);
    bool bPassOn = false;
    // With the hover at -1 nothing is choosable, so Return only closes the menu.
    EXPECT_TRUE(pMenu->OnKeyDown(VK_RETURN, 1, 0, bPassOn));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());

    // Alt with a cell hovered
    pMenu = Track(m_pOther->GetSafeHwnd(), &clrResult);
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMenu->OnKeyDown(VK_RIGHT, 1, 0, bPassOn));
    EXPECT_TRUE(pMenu->OnKeyDown(VK_MENU, 1, 0, bPassOn));
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    EXPECT_EQ(clrResult, 0x123456u);
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally), 0);
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyCustColor), 0);
}

TEST_F(PopupColorMenuTest, NoHookTrackingReleaseClosesWithoutNotifying)
{
    COLORREF clrResult = 0x123456;
    auto* pMenu = new CExtPopupColorMenuWnd;
    pMenu->m_hWndNotifyColorChanged = m_pOther->GetSafeHwnd();
    pMenu->m_pClrResult = &clrResult;
    ASSERT_TRUE(pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
    // With TRACK_NO_HOOKS, the release still hides the menu but Choose returns before notifying.
    ASSERT_TRUE(pMenu->TrackPopupMenu(kStill | CExtPopupMenuWnd::TRACK_NO_HOOKS, 100, 120));
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";
    const HWND hWndMenu = pMenu->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hWndMenu));
    EXPECT_FALSE(pMenu->IsSubMenuOpenAllowed());
    bool bPassOn = false;
    EXPECT_TRUE(pMenu->OnMouseClick(WM_LBUTTONUP, pMenu->GetCellRect(3).CenterPoint(), bPassOn));
    kxgui::PumpUntilIdle();
    // the caller of a no-hook menu keeps it and its window
    EXPECT_FALSE(::IsWindowVisible(hWndMenu));
    EXPECT_EQ(clrResult, 0x123456u);
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally), 0);
    pMenu->DestroyWindow();
    delete pMenu;
}

TEST_F(PopupColorMenuTest, ANotificationAskedForWhileOneRunsPostsNothing)
{
    CReenteringColorMenu menu;
    COLORREF clrResult = 0x123456;
    menu.m_hWndNotifyColorChanged = m_pOther->GetSafeHwnd();
    menu.m_lParamCookie = kCookie;
    menu.m_pClrResult = &clrResult;
    // Setting the hover directly skips the mouse, so only the guard's behaviour is tested here.
    menu.SetHoverIndex(5);
    menu.NotifyColor(true);
    kxgui::PumpUntilIdle();
    // A count of 1 shows that the inner call returned before looking up a colour.
    EXPECT_EQ(menu.m_nLookUps, 1);
    // Only the outer call posted, so there is a single final notice.
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally), 1);
    // The colour is read through the base class so this check does not trigger the override again.
    EXPECT_EQ(clrResult, menu.CExtPopupColorMenuWnd::GetColorAt(5));
    // the guard is down again once the notification has run
    menu.SetHoverIndex(6);
    menu.NotifyColor(false);
    kxgui::PumpUntilIdle();
    const Notice* pPreview = m_pOther->Last(CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged);
    ASSERT_NE(pPreview, nullptr);
    // The second call posts a preview for cell 6, which shows the guard was reset.
    EXPECT_EQ(pPreview->WParam, menu.CExtPopupColorMenuWnd::GetColorAt(6));
    EXPECT_EQ(m_pOther->Count(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally), 1);
}

// Measures text with the paint manager's normal font, separately from the menu's own helper, so
// the size check does not depend on it.
CSize MeasuredText(LPCTSTR lpszText)
{
    const HDC hDC = ::GetDC(nullptr);
    const HGDIOBJ hOld = ::SelectObject(hDC, g_PaintManager->FontNormal.GetSafeHandle());
    RECT rc = {0, 0, 0, 0};
    ::DrawTextA(hDC, lpszText, -1, &rc, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(nullptr, hDC);
    return CSize(rc.right, rc.bottom);
}

TEST_F(PopupColorMenuTest, WindowSizeHoldsTheGridTheButtonsAndTheLeftArea)
{
    CExtPopupColorMenuWnd menu;
    EXPECT_EQ(menu.GetColorCount(), 40);
    EXPECT_EQ(menu.m_sBtnTextColorDefault, "Default Color");
    EXPECT_EQ(menu.m_sBtnTextColorCustom, "Custom Color ...");
    // The ampersand is dropped before measuring, so the expected width below uses the caption
    // without it.
    menu.m_sBtnTextColorCustom = "A &very long custom colour caption, wider than the grid";
    menu.SetLeftAreaWidth(14);
    CSize size;
    menu.GetWindowSize(size);
    const int b = menu.GetMenuBorderSize();
    const int s = menu.GetEdgeExtent();
    const int sep = g_PaintManager->GetSeparatorHeight();
    const CSize def = MeasuredText("Default Color");
    const CSize cust = MeasuredText("A very long custom colour caption, wider than the grid");
    // Eight columns at 20 pixels per cell with the default cell size and spacing, plus both
    // borders and the edge extent.
    const int nGrid = 20 * 8 + 2 * b + s;
    // The window is as wide as the widest of the grid and the two captions with 6 added, plus the
    // 14-pixel left area.
    EXPECT_EQ(size.cx, std::max({nGrid, static_cast<int>(def.cx) + 6, static_cast<int>(cust.cx) + 6}) + 14);
    // The height stacks five rows of 20 with the borders and edge, then for each button a
    // separator, a gap and the taller of its caption and 22.
    EXPECT_EQ(size.cy, 20 * 5 + 2 * b + s + sep + 6 + std::max<int>(def.cy, 22) + sep + 7 + std::max<int>(cust.cy, 22));

    // a column count is kept as given; below 1 the grid has one column
    // rather than dividing by nothing
    menu.SetColumnCount(0);
    EXPECT_EQ(menu.GetColumnCount(), 0);
    EXPECT_EQ(menu.GetGridSize(), CSize(1, 40));
    EXPECT_EQ(menu.GetCellPos(3), CPoint(0, 3));
    // With one column, Down from 3 goes to 4, and Right has nowhere to go, so it stays at 3.
    EXPECT_EQ(menu.GetNextColorIndex(3, VK_DOWN), 4);
    EXPECT_EQ(menu.GetNextColorIndex(3, VK_RIGHT), 3);
    menu.SetColumnCount(-4);
    EXPECT_EQ(menu.GetColumnCount(), -4);
    EXPECT_EQ(menu.GetGridSize(), CSize(1, 40));
}

TEST_F(PopupColorMenuTest, EveryButtonMessageButTheLeftReleaseTearsTheMenuOff)
{
    const struct
    {
        UINT Message;
        int TearOffs;
    } cases[] = {{WM_LBUTTONDOWN, 1}, {WM_RBUTTONDOWN, 1}, {WM_RBUTTONUP, 1},  {WM_MBUTTONUP, 1},
                 {WM_NCRBUTTONUP, 1}, {WM_LBUTTONUP, 0},   {WM_NCLBUTTONUP, 0}};
    for (const auto& c : cases)
    {
        m_pFrame->m_nTearOffs = 0;
        CExtPopupColorMenuWnd* pMenu =
            Track(m_pOther->GetSafeHwnd(), nullptr, kStill | CExtPopupMenuWnd::TRACK_TEAR_OFF);
        ASSERT_NE(pMenu, nullptr);
        CRect rcBar;
        pMenu->ItemGetRect(CExtPopupMenuWnd::IDX_TEAR_OFF, rcBar, false);
        bool bPassOn = false;
        EXPECT_TRUE(pMenu->OnMouseClick(c.Message, rcBar.CenterPoint(), bPassOn)) << std::hex << c.Message;
        kxgui::PumpUntilIdle();
        // The tear-off request reaches m_pFrame, the command target, rather than the notification
        // window.
        EXPECT_EQ(m_pFrame->m_nTearOffs, c.TearOffs) << std::hex << c.Message;
        // an owner that supplies no bar leaves the menu open
        EXPECT_TRUE(IsPopupTrackingActive()) << std::hex << c.Message;
        CloseActivePopupTree();
        kxgui::PumpUntilIdle();
    }
}

TEST_F(PopupColorMenuTest, TheTearOffTipStandsOverTheWholeBar)
{
    auto* pMenu = new CTestColorMenu;
    ASSERT_TRUE(pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
    ASSERT_TRUE(pMenu->TrackPopupMenu(kStill | CExtPopupMenuWnd::TRACK_TEAR_OFF, 100, 120));
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";
    CRect rcBar;
    pMenu->ItemGetRect(CExtPopupMenuWnd::IDX_TEAR_OFF, rcBar, false);
    bool bPassOn = false;
    // Moving over the bar shows the tear-off tip rather than a colour tip.
    EXPECT_TRUE(pMenu->OnMouseMove(0, rcBar.CenterPoint(), bPassOn));
    kxgui::PumpUntilIdle();
    pMenu->ClientToScreen(&rcBar);
    // The tip rectangle is compared in screen coordinates, which are what ShowTip receives.
    EXPECT_EQ(pMenu->TipArea(), rcBar);
}

TEST_F(PopupColorMenuTest, TheOffScreenPictureIsA32BitDib)
{
    auto* pMenu = new CExtPopupColorMenuWnd;
    // A non-zero left area makes PaintFinished send the left-area record that the frame inspects.
    pMenu->SetLeftAreaWidth(12);
    ASSERT_TRUE(pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
    ASSERT_TRUE(pMenu->TrackPopupMenu(kStill, 100, 120));
    ASSERT_TRUE(kxtest::WaitForPopupAnimations()) << "the popup animations never ended";
    m_pFrame->m_nLeftAreaDibBits = -1;
    {
        CClientDC dc(pMenu);
        // Painting offscreen should offer the left area on the memory buffer, not on the client
        // DC.
        pMenu->PaintFinished(dc, true);
    }
    EXPECT_EQ(m_pFrame->m_nLeftAreaDibBits, 32);
}

TEST_F(PopupColorMenuTest, InitialColorMarksItsFirstCellOnly)
{
    const struct
    {
        COLORREF Initial;
        int Selected;
    } cases[] = {{RGB(9, 9, 9), 1}, {RGB(7, 7, 7), -1}};
    for (const auto& c : cases)
    {
        auto* pMenu = new CTestColorMenu;
        pMenu->SetColors({RGB(1, 1, 1), RGB(9, 9, 9), RGB(5, 5, 5), RGB(9, 9, 9)});
        pMenu->m_clrInitial = c.Initial;
        ASSERT_TRUE(pMenu->CreatePopupMenu(m_pFrame->GetSafeHwnd()));
        ASSERT_TRUE(pMenu->TrackPopupMenu(kStill, 100, 120));
        // The selection is made inside CreateMenuWindow, so it is already set when tracking
        // starts.
        EXPECT_EQ(pMenu->GetSelectedIndex(), c.Selected);
        CloseActivePopupTree();
    }
}

TEST_F(PopupColorMenuTest, ScreenshotsWithAHoveredCellInTwoThemes)
{
    for (int nTheme : {1, 2})
    {
        // Each theme is installed before tracking, so the menu is sized and painted in that theme.
        g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme));
        CExtPopupColorMenuWnd* pMenu = Track(m_pOther->GetSafeHwnd(), nullptr);
        ASSERT_NE(pMenu, nullptr);
        // Hovering cell 13 makes the screenshot show a marked cell.
        MoveOverCell(pMenu, 13);
        EXPECT_EQ(pMenu->GetHoverIndex(), 13);
        pMenu->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
        const std::string name = std::string("popup_color_menu_") + ExtTestThemeName(nTheme) + ".png";
        EXPECT_FALSE(kxgui::SaveArtifact(kxgui::CaptureScreen(pMenu->GetSafeHwnd(), false), name).empty());
        CloseActivePopupTree();
    }
}

} // namespace
