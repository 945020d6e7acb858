// The tree-list window under real input: selection by mouse with Control
// and Shift, the keyboard table, the header's dividers, the tooltip, the
// scroll bars, in-place editing, dragging items between controls and
// columns along the header, and what the control paints.
#include "controls/treelist/window/TreeListCtrl.h"
#include "controls/treelist/window/TreeListLayered.h"
#include "controls/treelist/window/TreeListRes.h"
#include "tests/gui/GuiHarness.h"

#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

const UINT kTreeId = 77;
const UINT kOtherTreeId = 78; // the second control of the drag tests

struct Notice
{
    int code;
    CTreeListItem* item;
    int column;
    int value1;
    int value2;
    CTreeListCtrl* source; // the drag notices' source control
    UINT id;
};

bool IsDragNotice(int code)
{
    return code == TLN_BEGINDRAG || (code <= TLN_DRAGENTER && code >= TLN_DROP);
}

std::vector<Notice> g_notices;
std::function<LRESULT(int code)> g_answer;

// The control's parent: records every notice and answers as told.
LRESULT CALLBACK HostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->idFrom == kTreeId || pHeader->idFrom == kOtherTreeId)
        {
            int code = static_cast<int>(pHeader->code);
            UINT id = static_cast<UINT>(pHeader->idFrom);
            if (IsDragNotice(code))
            {
                const NMTREELISTDRAG* pRecord = reinterpret_cast<const NMTREELISTDRAG*>(lParam);
                g_notices.push_back({code, pRecord->pItem, 0, 0, 0, pRecord->pSource, id});
            }
            else
            {
                const NMTREELIST* pRecord = reinterpret_cast<const NMTREELIST*>(lParam);
                g_notices.push_back(
                    {code, pRecord->pItem, pRecord->nCol, pRecord->nValue1, pRecord->nValue2, nullptr, id});
            }
            return g_answer ? g_answer(code) : 0;
        }
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

// Lays a popup's picture over a capture of a window where the screen shows
// it (each top-level window paints a surface of its own), inside the
// popup's window region when it has one.
void PastePopup(kxgui::PixelBuffer& shot, HWND hBase, HWND hPopup)
{
    if (!hPopup || !::IsWindowVisible(hPopup))
        return;
    POINT origin = {0, 0};
    ::ClientToScreen(hBase, &origin);
    RECT rcPopup;
    ::GetWindowRect(hPopup, &rcPopup);
    kxgui::PixelBuffer popup = kxgui::CaptureScreen(hPopup, false);
    HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
    bool bRegion = ::GetWindowRgn(hPopup, hRegion) != ERROR;
    for (int y = 0; y < popup.height; ++y)
    {
        for (int x = 0; x < popup.width; ++x)
        {
            int tx = rcPopup.left + x - origin.x;
            int ty = rcPopup.top + y - origin.y;
            if (tx < 0 || ty < 0 || tx >= shot.width || ty >= shot.height || (bRegion && !::PtInRegion(hRegion, x, y)))
                continue;
            shot.pixels[static_cast<size_t>(ty) * shot.width + tx] =
                popup.pixels[static_cast<size_t>(y) * popup.width + x];
        }
    }
    ::DeleteObject(hRegion);
}

// The layered-window functions of the tree list's popups, replaced for a
// test: none (every popup is opaque), or ones that record each call and
// pass it on to the system's.
struct LayeredCall
{
    HWND hWnd;
    bool update; // UpdateLayeredWindow, else SetLayeredWindowAttributes
    BYTE alpha;  // the constant alpha of either
    COLORREF key;
    DWORD flags;
    BOOL result;
};
std::vector<LayeredCall> g_layeredCalls;
treelist::SetLayeredWindowAttributesFn g_pfnSystemSetLayered = nullptr;
treelist::UpdateLayeredWindowFn g_pfnSystemUpdateLayered = nullptr;

BOOL WINAPI RecordSetLayered(HWND hWnd, COLORREF crKey, BYTE nAlpha, DWORD dwFlags)
{
    BOOL bResult = g_pfnSystemSetLayered(hWnd, crKey, nAlpha, dwFlags);
    g_layeredCalls.push_back({hWnd, false, nAlpha, crKey, dwFlags, bResult});
    return bResult;
}

BOOL WINAPI RecordUpdateLayered(HWND hWnd, HDC hdcDest, POINT* pptDest, SIZE* pSize, HDC hdcSource, POINT* pptSource,
                                COLORREF crKey, BLENDFUNCTION* pBlend, DWORD dwFlags)
{
    BOOL bResult =
        g_pfnSystemUpdateLayered(hWnd, hdcDest, pptDest, pSize, hdcSource, pptSource, crKey, pBlend, dwFlags);
    g_layeredCalls.push_back({hWnd, true, pBlend ? pBlend->SourceConstantAlpha : BYTE(0), crKey, dwFlags, bResult});
    return bResult;
}

class ScopedLayeredFunctions
{
public:
    explicit ScopedLayeredFunctions(bool bRecording)
    {
        // looked up now, so that the lookup does not undo the replacement
        treelist::IsLayeredAvailable();
        m_pfnSet = g_pfnSystemSetLayered = treelist::g_pfnSetLayeredWindowAttributes;
        m_pfnUpdate = g_pfnSystemUpdateLayered = treelist::g_pfnUpdateLayeredWindow;
        g_layeredCalls.clear();
        treelist::g_pfnSetLayeredWindowAttributes = bRecording && m_pfnSet ? RecordSetLayered : nullptr;
        treelist::g_pfnUpdateLayeredWindow = bRecording && m_pfnUpdate ? RecordUpdateLayered : nullptr;
    }
    ~ScopedLayeredFunctions()
    {
        treelist::g_pfnSetLayeredWindowAttributes = m_pfnSet;
        treelist::g_pfnUpdateLayeredWindow = m_pfnUpdate;
    }
    ScopedLayeredFunctions(const ScopedLayeredFunctions&) = delete;
    ScopedLayeredFunctions& operator=(const ScopedLayeredFunctions&) = delete;

    // The calls made on one window, in order.
    static std::vector<LayeredCall> CallsOn(HWND hWnd)
    {
        std::vector<LayeredCall> calls;
        for (const LayeredCall& call : g_layeredCalls)
        {
            if (call.hWnd == hWnd)
                calls.push_back(call);
        }
        return calls;
    }

private:
    treelist::SetLayeredWindowAttributesFn m_pfnSet;
    treelist::UpdateLayeredWindowFn m_pfnUpdate;
};

// A part of the screen as the display shows it, popups and all.
kxgui::PixelBuffer CaptureDisplay(CRect rcScreen)
{
    rcScreen.IntersectRect(&rcScreen, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
    kxgui::DibCanvas canvas(rcScreen.Width(), rcScreen.Height());
    HDC hScreen = ::GetDC(nullptr);
    ::BitBlt(canvas.Dc(), 0, 0, rcScreen.Width(), rcScreen.Height(), hScreen, rcScreen.left, rcScreen.top, SRCCOPY);
    ::ReleaseDC(nullptr, hScreen);
    return canvas.Pixels();
}

class TreeListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_notices.clear();
        g_answer = nullptr;
        m_host = kxgui::CreateTestWindow(420, 320, "tree list", HostProc);
        ASSERT_NE(m_host, nullptr);
        m_app.m_pMainWnd = nullptr;
    }
    void TearDown() override
    {
        if (m_tree.m_hWnd)
            m_tree.DestroyWindow();
        if (m_other.m_hWnd)
            m_other.DestroyWindow();
        ::DestroyWindow(m_host);
        kxgui::PumpUntilIdle();
        g_answer = nullptr;
    }

    // The control over the host's client area with the given styles and
    // columns of the given widths.
    void Make(DWORD dwStyle, DWORD dwExStyle, std::vector<int> widths, CRect rect = CRect(0, 0, 400, 300))
    {
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rect, CWnd::FromHandle(m_host), kTreeId));
        m_tree.SetStyle(dwStyle);
        m_tree.SetExtendedStyle(dwExStyle);
        const char* names[] = {"Name", "Size", "State", "Kind"};
        for (size_t i = 0; i < widths.size(); ++i)
            m_tree.InsertColumn(names[i % 4], TLF_DEFAULT, widths[i]);
        Pump();
    }
    std::vector<CTreeListItem*> AddRows(int count, CTreeListItem* pParent = TLI_ROOT)
    {
        std::vector<CTreeListItem*> items;
        for (int i = 0; i < count; ++i)
        {
            CString text;
            text.Format("Row %d", i);
            items.push_back(m_tree.InsertItem(text, TLIS_CHILDRENKNOWN, pParent));
        }
        Pump();
        return items;
    }
    // The program's loop, so that the control pre-translates its keys.
    void Pump()
    {
        kxgui::PumpUntilIdle([this](MSG& msg) { return m_app.PreTranslateMessage(&msg) != FALSE; });
    }
    // A point in a row on screen (0 = the top row shown), x from the left.
    CPoint RowPoint(int screenRow, int x = 120) const
    {
        return CPoint(x, m_tree.GetItemAreaRect().top + screenRow * m_tree.GetRowHeight() + m_tree.GetRowHeight() / 2);
    }
    void Click(CPoint point, bool ctrl = false, bool shift = false, bool right = false)
    {
        kxgui::InputScript input;
        if (ctrl)
            input.KeyDown(VK_CONTROL);
        if (shift)
            input.KeyDown(VK_SHIFT);
        input.Click(m_tree.m_hWnd, point, right);
        if (shift)
            input.KeyUp(VK_SHIFT);
        if (ctrl)
            input.KeyUp(VK_CONTROL);
        input.Send();
        Pump();
    }
    void Key(WORD vk)
    {
        kxgui::InputScript().Key(vk).Send();
        Pump();
    }
    void MoveTo(HWND hWnd, CPoint point)
    {
        kxgui::InputScript().MoveTo(hWnd, point).Send();
        Pump();
    }
    std::string Selected(const std::vector<CTreeListItem*>& items) const
    {
        std::string s;
        for (CTreeListItem* p : items)
            s += p->IsSelected() ? '1' : '0';
        return s;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Notice& n : g_notices)
            codes.push_back(n.code);
        return codes;
    }
    int TextWidth(LPCTSTR text, CFont* pFont)
    {
        CClientDC dc(&m_tree);
        CFont* pOld = dc.SelectObject(pFont);
        CRect rc(0, 0, 0, 0);
        dc.DrawText(text, -1, &rc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        dc.SelectObject(pOld);
        return rc.Width();
    }
    // The control as the screen shows it, in its client coordinates.
    kxgui::PixelBuffer Screen()
    {
        m_tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        return kxgui::CaptureScreen(m_tree.m_hWnd);
    }

    // Pumps until the condition holds (timers included); false when it
    // did not within a few seconds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        return kxgui::PumpUntil(done, 5000, [this] { Pump(); });
    }
    std::vector<int> CodesFrom(UINT id) const
    {
        std::vector<int> codes;
        for (const Notice& n : g_notices)
        {
            if (n.id == id)
                codes.push_back(n.code);
        }
        return codes;
    }
    bool HasCode(int code) const
    {
        for (const Notice& n : g_notices)
        {
            if (n.code == code)
                return true;
        }
        return false;
    }
    CString EditorText()
    {
        CString text;
        if (m_tree.GetEditorWnd())
            m_tree.GetEditorWnd()->GetWindowText(text);
        return text;
    }
    bool EditorShown() const
    {
        CWnd* pEditor = m_tree.GetEditorWnd();
        return pEditor && pEditor->IsWindowVisible();
    }

    CWinApp m_app;
    HWND m_host = nullptr;
    CTreeListCtrl m_tree;
    CTreeListCtrl m_other;
};

// The fixture with the layered-window functions gone before the control
// (and so its tooltip) is constructed: the tooltip is an opaque popup that
// hides at once.
struct WithoutLayeredFunctions
{
    ScopedLayeredFunctions none{false};
};
class TreeListOpaqueTest : private WithoutLayeredFunctions, public TreeListTest
{
protected:
    // A row whose second cell's text does not fit, its tooltip shown and
    // the cursor resting on the tooltip at (10, 5) of it; the tooltip timer
    // ticks only by hand.
    CTreeListTipCtrl& RestOnTheTooltip()
    {
        Make(TLC_HEADER, 0, {120, 40});
        m_tree.InsertItem("Row")->SetText("A text far wider than its cell", 1);
        Pump();
        ::KillTimer(m_tree.m_hWnd, CTreeListCtrl::kTipTimer);
        CTreeListTipCtrl& tip = m_tree.GetTipCtrl();
        EXPECT_FALSE(tip.IsLayered());
        MoveTo(m_tree.m_hWnd, RowPoint(0, 130));
        EXPECT_TRUE(tip.IsWindowVisible()) << "the tooltip over the cell";
        MoveTo(tip.m_hWnd, CPoint(10, 5));
        return tip;
    }
};

// The window has the style its creator asks for, but for a border, which
// becomes a client edge.
TEST_F(TreeListTest, CreateKeepsTheGivenStyleButTurnsABorderIntoAClientEdge)
{
    struct Case
    {
        const char* name;
        DWORD dwStyle;
        UINT nID; // a popup's would be its menu
        bool bChild;
    };
    const Case cases[] = {
        {"child with a border", WS_CHILD | WS_VISIBLE | WS_BORDER, kOtherTreeId, true},
        {"popup owned by the host", WS_POPUP | WS_BORDER, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTreeListCtrl tree;
        ASSERT_TRUE(tree.Create(c.dwStyle, CRect(0, 0, 200, 100), CWnd::FromHandle(m_host), c.nID));
        const DWORD dwStyle = tree.CWnd::GetStyle();
        EXPECT_EQ(c.bChild, (dwStyle & WS_CHILD) != 0);
        EXPECT_EQ(!c.bChild, (dwStyle & WS_POPUP) != 0);
        EXPECT_EQ(0u, dwStyle & WS_BORDER);
        EXPECT_NE(0u, tree.GetExStyle() & WS_EX_CLIENTEDGE);
        EXPECT_EQ(m_host, c.bChild ? ::GetParent(tree.m_hWnd) : ::GetWindow(tree.m_hWnd, GW_OWNER));
        tree.DestroyWindow();
    }
}

TEST_F(TreeListTest, MouseSelectionWithControlAndShift)
{
    Make(TLC_MULTIPLESELECT | TLC_HEADER, 0, {200, 100});
    std::vector<CTreeListItem*> items = AddRows(6);
    struct Step
    {
        int row;
        bool ctrl, shift;
        const char* selected;
    };
    const Step steps[] = {
        {1, false, false, "010000"}, // a plain click selects only the item
        {3, true, false, "010100"},  // Control toggles one
        {5, false, true, "000111"},  // Shift: the range from the anchor
        {0, true, true, "111111"},   // Control+Shift adds the range
        {4, true, false, "111101"},  // Control takes one away
    };
    for (const Step& s : steps)
    {
        Click(RowPoint(s.row), s.ctrl, s.shift);
        EXPECT_EQ(Selected(items), s.selected) << "row " << s.row;
    }
    // the item taken away leaves the next selected one primary and caret
    EXPECT_EQ(m_tree.GetCaretItem(), items[5]);

    // a veto of -401 changes nothing
    g_answer = [](int code) { return code == TLN_SELCHANGING ? -1 : 0; };
    Click(RowPoint(2));
    EXPECT_EQ(Selected(items), "111101");
    g_answer = nullptr;

    // a right click on a selected item keeps the selection and reports 517
    g_notices.clear();
    Click(RowPoint(1), false, false, true);
    EXPECT_EQ(Selected(items), "111101");
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, TLN_RBUTTONUP);
    EXPECT_EQ(g_notices.back().item, items[1]);
    CPoint screen = RowPoint(1);
    m_tree.ClientToScreen(&screen);
    EXPECT_EQ(g_notices.back().value1, screen.x);
    EXPECT_EQ(g_notices.back().value2, screen.y);

    // a click below the rows: -401 with no item, the selection stays
    g_notices.clear();
    Click(RowPoint(8));
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices[0].code, TLN_SELCHANGING);
    EXPECT_EQ(g_notices[0].item, nullptr);
    EXPECT_EQ(Selected(items), "111101");
}

TEST_F(TreeListTest, WithoutMultipleSelectionEveryClickSelectsOneItem)
{
    Make(TLC_HEADER, 0, {200});
    std::vector<CTreeListItem*> items = AddRows(4);
    Click(RowPoint(0));
    Click(RowPoint(2), true, false);
    EXPECT_EQ(Selected(items), "0010");
    Click(RowPoint(0), false, true);
    EXPECT_EQ(Selected(items), "1000");
    Click(RowPoint(3), true, true);
    EXPECT_EQ(Selected(items), "0001");
    EXPECT_EQ(m_tree.GetCaretItem(), items[3]);
}

// The menu key asks for the menu of the item the keys act on: the parent
// hears of it as of a right click below that item's row, scrolled into
// sight first.
TEST_F(TreeListTest, TheKeyboardsContextMenuRequestNamesTheCaretItem)
{
    Make(TLC_TREELIST | TLC_HEADER, 0, {200}, CRect(0, 0, 400, 200));
    std::vector<CTreeListItem*> items = AddRows(30);
    Pump();
    m_tree.SetFocus();
    Pump();
    Key(VK_END);
    ASSERT_EQ(m_tree.GetCaretItem(), items[29]);
    const auto requested = [&](const char* what, const std::function<void(kxgui::InputScript&)>& keys)
    {
        m_tree.SendMessage(WM_VSCROLL, SB_TOP, 0);
        g_notices.clear();
        kxgui::InputScript script;
        keys(script);
        script.Send();
        Pump();
        ASSERT_EQ(Codes(), std::vector<int>{TLN_RBUTTONUP}) << what;
        EXPECT_EQ(g_notices[0].item, items[29]) << what;
        CRect rcRow;
        ASSERT_TRUE(m_tree.GetItemRect(items[29], &rcRow)) << what << ": the item is in sight";
        CPoint pt(g_notices[0].value1, g_notices[0].value2);
        m_tree.ScreenToClient(&pt);
        EXPECT_EQ(pt.y, rcRow.bottom) << what;
        EXPECT_TRUE(pt.x >= rcRow.left && pt.x < rcRow.right) << what;
    };
    // (Shift+F10 is tried in the program: its F10 also starts the system's
    // menu mode in a window of its own, such as this test's)
    requested("the menu key", [](kxgui::InputScript& s) { s.Key(VK_APPS); });
    requested("a second time", [](kxgui::InputScript& s) { s.Key(VK_APPS); });
}

TEST_F(TreeListTest, KeyboardTable)
{
    Make(TLC_TREELIST | TLC_BUTTON | TLC_HEADER, 0, {200}, CRect(0, 0, 400, 200));
    std::vector<CTreeListItem*> items = AddRows(30);
    CTreeListItem* parent = m_tree.InsertItem("parent", TLIS_CHILDRENKNOWN, TLI_ROOT, items[0]);
    CTreeListItem* child = m_tree.InsertItem("child", TLIS_CHILDRENKNOWN, parent);
    Pump();
    int f = m_tree.GetItemAreaRect().Height() / m_tree.GetRowHeight() - 1;
    ASSERT_GT(f, 2);
    m_tree.SetFocus();
    Pump();

    Key(VK_DOWN); // no caret: the first row
    EXPECT_EQ(m_tree.GetCaretItem(), items[0]);
    Key(VK_NEXT); // the bottom row of the page
    EXPECT_EQ(m_tree.GetItemRow(m_tree.GetCaretItem()), f);
    Key(VK_NEXT); // already at the bottom: a page further
    EXPECT_EQ(m_tree.GetItemRow(m_tree.GetCaretItem()), 2 * f + 1);
    EXPECT_EQ(m_tree.GetScrollPos(SB_VERT), f + 1);
    Key(VK_PRIOR); // the top row of the page
    EXPECT_EQ(m_tree.GetItemRow(m_tree.GetCaretItem()), f + 1);
    Key(VK_PRIOR); // at the top: a page up
    EXPECT_EQ(m_tree.GetItemRow(m_tree.GetCaretItem()), 0);
    Key(VK_END);
    EXPECT_EQ(m_tree.GetCaretItem(), items[29]);
    Key(VK_NEXT); // Page Down on the last row keeps the selection
    EXPECT_EQ(m_tree.GetCaretItem(), items[29]);
    EXPECT_TRUE(items[29]->IsSelected());
    Key(VK_UP);
    EXPECT_EQ(m_tree.GetCaretItem(), items[28]);
    Key(VK_HOME);
    EXPECT_EQ(m_tree.GetCaretItem(), items[0]);

    Key(VK_DOWN);
    ASSERT_EQ(m_tree.GetCaretItem(), parent);
    Key(VK_RIGHT); // collapsed: expand
    EXPECT_TRUE(parent->IsExpanded());
    EXPECT_EQ(m_tree.GetCaretItem(), parent);
    Key(VK_RIGHT); // expanded: the first child
    EXPECT_EQ(m_tree.GetCaretItem(), child);
    Key(VK_RIGHT); // no children: nothing
    EXPECT_EQ(m_tree.GetCaretItem(), child);
    Key(VK_LEFT); // the parent
    EXPECT_EQ(m_tree.GetCaretItem(), parent);
    Key(VK_LEFT); // expanded: collapse
    EXPECT_FALSE(parent->IsExpanded());
    Key(VK_ADD);
    EXPECT_TRUE(parent->IsExpanded());
    Key(VK_SUBTRACT);
    EXPECT_FALSE(parent->IsExpanded());

    // Left on a collapsed top-level item: -401 with no item, caret kept
    g_notices.clear();
    Key(VK_LEFT);
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices[0].code, TLN_SELCHANGING);
    EXPECT_EQ(g_notices[0].item, nullptr);
    EXPECT_EQ(m_tree.GetCaretItem(), parent);
    EXPECT_TRUE(parent->IsSelected());
}

// The numeric-pad keys belong to a tree even before it has a caret; Left
// and Right only once there is one; a flat list lets all four through.
TEST_F(TreeListTest, WhichTreeKeysAreUsedWithoutACaret)
{
    struct Case
    {
        DWORD style;
        WORD vk;
        BOOL used;
    } cases[] = {
        {TLC_TREELIST, VK_ADD, TRUE},   {TLC_TREELIST, VK_SUBTRACT, TRUE},
        {TLC_TREELIST, VK_LEFT, FALSE}, {TLC_TREELIST, VK_RIGHT, FALSE},
        {TLC_TREELIST, 'A', FALSE},     {0, VK_ADD, FALSE},
        {0, VK_SUBTRACT, FALSE},        {0, VK_LEFT, FALSE},
    };
    Make(TLC_HEADER, 0, {200});
    CTreeListItem* parent = m_tree.InsertItem("parent", TLIS_CHILDRENKNOWN);
    m_tree.InsertItem("child", TLIS_CHILDRENKNOWN, parent);
    Pump();
    ASSERT_EQ(m_tree.GetCaretItem(), nullptr);
    for (const Case& c : cases)
    {
        m_tree.SetStyle(TLC_HEADER | c.style);
        g_notices.clear();
        MSG msg = {};
        msg.hwnd = m_tree.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = c.vk;
        EXPECT_EQ(m_tree.PreTranslateMessage(&msg), c.used) << "style " << c.style << " key " << c.vk;
        EXPECT_TRUE(g_notices.empty()) << "key " << c.vk;
        EXPECT_FALSE(parent->IsExpanded());
        EXPECT_EQ(m_tree.GetCaretItem(), nullptr);
    }
}

TEST_F(TreeListTest, ButtonsAndIconsActWithoutSelecting)
{
    Make(TLC_TREELIST | TLC_BUTTON | TLC_TREELINE | TLC_CHECKBOX | TLC_LOCKBOX | TLC_HEADER, 0, {200});
    CTreeListItem* parent = m_tree.InsertItem("parent", TLIS_CHILDRENKNOWN);
    CTreeListItem* child = m_tree.InsertItem("child", TLIS_CHILDRENKNOWN, parent);
    Pump();
    // the button slot, then the check (16) and lock (8) icons
    const int xButton = 2 + 8 - 1, xCheck = 2 + 16 + 8, xLock = 2 + 16 + 16 + 4;
    Click(RowPoint(0, xButton));
    EXPECT_TRUE(parent->IsExpanded());
    EXPECT_FALSE(parent->IsSelected());
    EXPECT_EQ(m_tree.GetRowCount(), 2);
    EXPECT_EQ(Codes(), (std::vector<int>{TLN_ITEMEXPANDING, TLN_ITEMEXPANDED}));

    g_notices.clear();
    Click(RowPoint(0, xCheck));
    EXPECT_EQ(parent->GetCheck(), 1);
    EXPECT_EQ(child->GetCheck(), 1);
    EXPECT_EQ(Codes(), (std::vector<int>{TLN_CHECKCHANGING}));
    Click(RowPoint(1, xLock + 16));
    EXPECT_EQ(child->GetLock(), 1);
    EXPECT_EQ(parent->GetLock(), 1);
    EXPECT_FALSE(child->IsSelected());
    // a veto keeps the check
    g_answer = [](int code) { return code == TLN_CHECKCHANGING ? -1 : 0; };
    Click(RowPoint(1, xCheck + 16));
    EXPECT_EQ(child->GetCheck(), 1);
}

// A double click on an item's cell opens or closes the item, and the
// expansion notices name the focus column (-1 is sent as 0), not the column
// under the mouse.
TEST_F(TreeListTest, ADoubleClickExpandsInTheFocusColumn)
{
    Make(TLC_TREELIST | TLC_BUTTON | TLC_HEADER, 0, {120, 100});
    CTreeListItem* parent = m_tree.InsertItem("parent", TLIS_CHILDRENKNOWN);
    parent->SetText("size", 1);
    m_tree.InsertItem("child", TLIS_CHILDRENKNOWN, parent);
    Pump();
    auto expansionColumns = []
    {
        std::vector<int> columns;
        for (const Notice& n : g_notices)
        {
            if (n.code == TLN_ITEMEXPANDING || n.code == TLN_ITEMEXPANDED)
                columns.push_back(n.column);
        }
        return columns;
    };
    auto doubleClick = [this](CPoint point)
    {
        g_notices.clear();
        kxgui::InputScript().Click(m_tree.m_hWnd, point).Click(m_tree.m_hWnd, point).Send();
        Pump();
    };

    ASSERT_EQ(m_tree.GetFocusColumn(), -1);
    doubleClick(RowPoint(0, 160));
    EXPECT_TRUE(parent->IsExpanded());
    EXPECT_EQ(expansionColumns(), (std::vector<int>{0, 0}));
    ASSERT_TRUE(HasCode(TLN_DBLCLK));
    EXPECT_EQ(g_notices.back().column, 1);

    Key(VK_DOWN); // sets the focus column to 0
    ASSERT_EQ(m_tree.GetFocusColumn(), 0);
    doubleClick(RowPoint(0, 160));
    EXPECT_FALSE(parent->IsExpanded());
    EXPECT_EQ(expansionColumns(), (std::vector<int>{0, 0}));
}

// Each control loads its cursors as copies of its own and destroys them
// with itself.
TEST_F(TreeListTest, EachControlOwnsItsCursors)
{
    auto first = std::make_unique<CTreeListCtrl>();
    CTreeListCtrl second;
    HCURSOR hFirst = first->GetDropCursor(true);
    HCURSOR hSecond = second.GetDropCursor(true);
    ASSERT_NE(hFirst, nullptr);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_NE(hFirst, hSecond);
    EXPECT_NE(first->GetDropCursor(false), second.GetDropCursor(false));
    first.reset();
    ICONINFO info = {};
    EXPECT_FALSE(::GetIconInfo(hFirst, &info));
    ASSERT_TRUE(::GetIconInfo(hSecond, &info));
    ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
}

TEST_F(TreeListTest, WithoutFullNoticesNothingCanVeto)
{
    Make(TLC_HEADER, TLC_EX_NOFULLNOTIFY, {200});
    std::vector<CTreeListItem*> items = AddRows(3);
    g_answer = [](int) { return -1; };
    Click(RowPoint(1));
    Click(RowPoint(2), false, false, true);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(Selected(items), "001");
}

TEST_F(TreeListTest, ColumnWidthFromTheHeaderTextAndRowHeightFromTheFont)
{
    Make(TLC_HEADER, 0, {0});
    m_tree.SetColumnWidth(0, -2, 0, 0);
    CClientDC dc(&m_tree);
    CFont* pOld = dc.SelectObject(m_tree.GetHeaderCtrl().GetHeaderFont());
    int extent = dc.GetTextExtent("Name", 4).cx;
    dc.SelectObject(pOld);
    EXPECT_EQ(m_tree.GetColumnWidth(0), extent + 10);

    struct Case
    {
        int height, expected;
    };
    for (const Case& c : {Case{-12, 18}, Case{0, 20}})
    {
        CFont font;
        ASSERT_TRUE(font.CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma"));
        m_tree.SetFont(&font);
        EXPECT_EQ(m_tree.GetRowHeight(), c.expected);
    }
}

TEST_F(TreeListTest, HeaderDividers)
{
    Make(TLC_HEADER, 0, {});
    m_tree.InsertColumn("Name", TLF_DEFAULT, 100, -1, 60, 0);
    m_tree.InsertColumn("Hidden", TLF_DEFAULT, 0);
    m_tree.InsertColumn("Fixed", TLF_DEFAULT | TLF_FIXED, 80);
    m_tree.InsertColumn("Last", TLF_DEFAULT, 50);
    AddRows(3);
    CTreeListHeaderCtrl& header = m_tree.GetHeaderCtrl();
    int y = header.GetHeight() / 2;
    ASSERT_GT(y, 0);

    // dragging below the minimum stops there and reports -430
    kxgui::InputScript()
        .MoveTo(header.m_hWnd, CPoint(99, y))
        .ButtonDown()
        .MoveTo(header.m_hWnd, CPoint(20, y))
        .ButtonUp()
        .Send();
    Pump();
    EXPECT_EQ(m_tree.GetColumnWidth(0), 60);
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, TLN_COLUMNRESIZED);
    EXPECT_EQ(g_notices.back().column, 0);
    EXPECT_EQ(g_notices.back().item, nullptr);
    EXPECT_EQ(g_notices.back().value1, 20);

    // the zero-width column is grabbed right of the shared edge and widened
    MoveTo(header.m_hWnd, CPoint(61, y));
    EXPECT_EQ(::GetCursor(), header.GetDividerCursor(2));
    kxgui::InputScript().ButtonDown().MoveTo(header.m_hWnd, CPoint(91, y)).ButtonUp().Send();
    Pump();
    EXPECT_EQ(m_tree.GetColumnWidth(1), 30);
    EXPECT_EQ(m_tree.GetColumnWidth(0), 60);

    // the fixed column's edge is no divider; the next one is
    MoveTo(header.m_hWnd, CPoint(90 + 80, y));
    EXPECT_NE(::GetCursor(), header.GetDividerCursor(1));
    EXPECT_NE(::GetCursor(), header.GetDividerCursor(2));
    MoveTo(header.m_hWnd, CPoint(90 + 80 + 50 - 1, y));
    EXPECT_EQ(::GetCursor(), header.GetDividerCursor(1));

    // while the button is down the header already shows the new width:
    // the column's right edge (shadow) has moved from 59 to 99
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    kxgui::InputScript().MoveTo(header.m_hWnd, CPoint(59, y)).ButtonDown().MoveTo(header.m_hWnd, CPoint(99, y)).Send();
    Pump();
    ASSERT_EQ(m_tree.GetColumnWidth(0), 100);
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(header.m_hWnd);
    EXPECT_EQ(shot.At(99, y), shadow);
    EXPECT_NE(shot.At(59, y), shadow);
    kxgui::InputScript().ButtonUp().Send();
    Pump();
}

// A control lower than its header shows the header's upper part: the
// column texts stay centred in the header's own height.
TEST_F(TreeListTest, AControlLowerThanItsHeaderShowsTheTopOfTheHeader)
{
    const auto firstInkRow = [](HWND hWnd)
    {
        kxgui::PixelBuffer shot = kxgui::CaptureScreen(hWnd);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 4; x < 90; ++x)
                if (kxtest::IsInk(shot, x, y, 94))
                    return y;
        return -1;
    };
    Make(TLC_HEADER, 0, {100});
    const int nHeight = m_tree.GetHeaderCtrl().GetHeight();
    const int nTop = firstInkRow(m_tree.GetHeaderCtrl().m_hWnd);
    ASSERT_GT(nTop, 0);

    // the border takes a pixel on each side
    const int nClient = nTop + 4;
    ASSERT_LT(nClient + 2, nHeight);
    CTreeListCtrl low;
    ASSERT_TRUE(low.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 100, 400, 100 + nClient + 2),
                           CWnd::FromHandle(m_host), kTreeId + 1));
    low.SetStyle(TLC_HEADER);
    low.InsertColumn("Name", TLF_DEFAULT, 100);
    Pump();
    EXPECT_EQ(firstInkRow(low.GetHeaderCtrl().m_hWnd), nTop);
    low.DestroyWindow();
}

// A font without a handle gives the header and the tooltip the system's
// font rather than whatever an unread font record would hold.
TEST_F(TreeListTest, AFontWithoutHandleFallsBackToTheSystemFont)
{
    Make(TLC_HEADER, 0, {120});
    LOGFONTA system = {};
    ASSERT_NE(::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(system), &system), 0);
    CFont none;
    CTreeListHeaderCtrl& header = m_tree.GetHeaderCtrl();
    header.SetFont(&none);
    LOGFONTA lf = {};
    ASSERT_TRUE(header.GetHeaderFont()->GetLogFont(&lf));
    EXPECT_STREQ(lf.lfFaceName, system.lfFaceName);
    EXPECT_EQ(lf.lfHeight, system.lfHeight);
    EXPECT_EQ(lf.lfWeight, system.lfWeight + 200);

    CTreeListTipCtrl& tip = m_tree.GetTipCtrl();
    tip.SetFont(&none);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&system));
    const char text[] = "A text wider than its cell";
    ASSERT_TRUE(tip.Show(CRect(10, 10, 11, 30), text, DT_LEFT, FALSE));
    EXPECT_EQ(tip.GetTipRect().Width(), TextWidth(text, &font) + 6);
    tip.Hide();
    m_tree.SetFont(nullptr);
}

TEST_F(TreeListTest, TooltipShowsTextsThatDoNotFit)
{
    Make(TLC_HEADER, 0, {120, 100, 100});
    std::vector<CTreeListItem*> items = AddRows(3);
    const char* text = "A longer cell text";
    for (CTreeListItem* p : items)
    {
        p->SetText(text, 1);
        p->SetText(text, 2);
    }
    m_tree.GetColumn(2)->m_dwFormat = (TLF_DEFAULT & ~TLF_TEXT_LEFT) | TLF_TEXT_RIGHT;
    int w = TextWidth(text, m_tree.GetFont());
    CTreeListTipCtrl& tip = m_tree.GetTipCtrl();
    // The tooltip timer ticks here by hand, at the steps it is meant
    // for: its own second-long ticks would come at any step on a busy machine.
    ::KillTimer(m_tree.m_hWnd, CTreeListCtrl::kTipTimer);

    // w + 5 fits the cell: no tooltip; one pixel less shows it
    m_tree.SetColumnWidth(1, w + 5);
    Pump();
    MoveTo(m_tree.m_hWnd, RowPoint(0, 120 + 10));
    EXPECT_FALSE(tip.IsWindowVisible());
    m_tree.SetColumnWidth(1, w + 4);
    m_tree.SetColumnWidth(2, w + 4);
    Pump();
    MoveTo(m_tree.m_hWnd, RowPoint(0, 120 + 12));
    ASSERT_TRUE(tip.IsWindowVisible());
    EXPECT_STREQ(tip.GetText(), text);
    CRect cell;
    ASSERT_TRUE(m_tree.GetCellRect(items[0], 1, &cell));
    EXPECT_EQ(tip.GetCellRect(), cell);
    m_tree.ClientToScreen(&cell);
    EXPECT_EQ(tip.GetTipRect().left, cell.left - 1);
    EXPECT_EQ(tip.GetTipRect().right, cell.left - 1 + w + 5 + 1);
    CRect shown;
    tip.GetWindowRect(&shown);
    EXPECT_EQ(shown, tip.GetTipRect());

    // moving within the cell does not start it again
    items[0]->SetText("changed", 1);
    MoveTo(m_tree.m_hWnd, RowPoint(0, 120 + 20));
    EXPECT_STREQ(tip.GetText(), text);
    EXPECT_TRUE(tip.IsWindowVisible());

    // a right-aligned column's tooltip grows to the left
    MoveTo(m_tree.m_hWnd, RowPoint(1, 120 + w + 4 + 10));
    ASSERT_TRUE(tip.IsWindowVisible());
    ASSERT_TRUE(m_tree.GetCellRect(items[1], 2, &cell));
    m_tree.ClientToScreen(&cell);
    EXPECT_EQ(tip.GetTipRect().right, cell.right);
    EXPECT_EQ(tip.GetTipRect().left, cell.right - 1 - w - 6);

    // a cell far too narrow, for the picture
    m_tree.SetColumnWidth(2, w / 2);
    Pump();
    MoveTo(m_tree.m_hWnd, RowPoint(2, 120 + w + 4 + 5));
    ASSERT_TRUE(tip.IsWindowVisible());
    // each top-level window keeps its own surface: the tooltip is captured on its own
    kxgui::SaveArtifact(kxgui::CaptureScreen(tip.m_hWnd, false), "treelist_tooltip.png");

    // the tooltip timer keeps the tooltip while the mouse rests on it, and
    // hides it (fading out where it is layered) once the mouse is over
    // another window
    auto hidden = [&] { return PumpUntil([&] { return !tip.IsWindowVisible(); }); };
    m_tree.SendMessage(WM_TIMER, CTreeListCtrl::kTipTimer);
    EXPECT_TRUE(tip.IsWindowVisible());
    MoveTo(m_host, CPoint(410, 310));
    ASSERT_TRUE(tip.IsWindowVisible());
    m_tree.SendMessage(WM_TIMER, CTreeListCtrl::kTipTimer);
    EXPECT_TRUE(hidden()) << "the tooltip hidden";

    // deleting the item under the tooltip takes the tooltip away
    MoveTo(m_tree.m_hWnd, RowPoint(2, 120 + w + 4 + 5));
    ASSERT_TRUE(tip.IsWindowVisible());
    m_tree.DeleteItem(items[2]);
    Pump();
    EXPECT_TRUE(hidden()) << "the tooltip hidden";
}

// A name that does not fit the tree column shows while the mouse rests
// anywhere on its item: the image, the text or the margin before them.
// Opaque, so that a hidden tooltip is gone at once rather than fading.
TEST_F(TreeListOpaqueTest, TheTreeColumnsTooltipShowsOverEveryZoneOfTheItem)
{
    Make(TLC_TREELIST | TLC_BUTTON | TLC_IMAGE | TLC_HEADER, 0, {60, 100});
    m_tree.InsertItem("A", TLIS_CHILDRENKNOWN | TLIS_SHOWIMAGE);
    CTreeListItem* wide = m_tree.InsertItem("A name far wider than its column", TLIS_CHILDRENKNOWN | TLIS_SHOWIMAGE);
    Pump();
    ::KillTimer(m_tree.m_hWnd, CTreeListCtrl::kTipTimer);
    CTreeListTipCtrl& tip = m_tree.GetTipCtrl();
    ASSERT_FALSE(tip.IsLayered());
    // the margin (2), the button slot (16), the image (16), 2 pixels, the text
    const int xImage = 2 + 16 + 8, xText = 2 + 16 + 16 + 2 + 4, xMargin = 1;
    const UINT kZones[][2] = {{xMargin, TLHT_ONITEMROW}, {xImage, TLHT_ONITEMIMAGE}, {xText, TLHT_ONITEMTEXT}};
    CRect rcText;
    ASSERT_TRUE(m_tree.GetCellRect(wide, 0, &rcText, TRUE));
    for (const auto& zone : kZones)
    {
        UINT nFlags = 0;
        int nColumn = -1;
        CRect rcZone;
        EXPECT_EQ(m_tree.HitTest(RowPoint(1, zone[0]), &nFlags, &nColumn, &rcZone), wide);
        EXPECT_EQ(nFlags, zone[1]) << "x " << zone[0];
        EXPECT_EQ(nColumn, 0);
        EXPECT_EQ(rcZone, rcText) << "x " << zone[0];
    }

    // a name that fits shows nothing over its image
    MoveTo(m_tree.m_hWnd, RowPoint(0, xImage));
    EXPECT_FALSE(tip.IsWindowVisible());

    MoveTo(m_tree.m_hWnd, RowPoint(1, xImage));
    ASSERT_TRUE(tip.IsWindowVisible()) << "the tooltip over the image";
    EXPECT_STREQ(tip.GetText(), "A name far wider than its column");
    EXPECT_EQ(tip.GetCellRect(), rcText);

    // on to the text and back to the margin: the same tooltip, not shown again
    wide->SetText("changed", 0);
    for (int x : {xText, xMargin})
    {
        MoveTo(m_tree.m_hWnd, RowPoint(1, x));
        EXPECT_TRUE(tip.IsWindowVisible()) << "x " << x;
        EXPECT_STREQ(tip.GetText(), "A name far wider than its column") << "x " << x;
        EXPECT_EQ(tip.GetCellRect(), rcText) << "x " << x;
    }
}

// Where the system has both layered-window functions the tooltip is layered
// and lets the mouse through; it fades in from nothing in steps of 10 and
// stays shown until it has faded out again.
TEST_F(TreeListTest, TheTooltipFadesWhereLayeredWindowsExist)
{
    ASSERT_TRUE(treelist::IsLayeredAvailable());
    ScopedLayeredFunctions recording(true);
    Make(TLC_HEADER, 0, {120, 40});
    std::vector<CTreeListItem*> items = AddRows(2);
    items[0]->SetText("A text far wider than its cell", 1);
    ::KillTimer(m_tree.m_hWnd, CTreeListCtrl::kTipTimer);
    CTreeListTipCtrl& tip = m_tree.GetTipCtrl();
    EXPECT_TRUE(tip.IsLayered());
    EXPECT_EQ(tip.GetExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT), DWORD(WS_EX_LAYERED | WS_EX_TRANSPARENT));

    MoveTo(m_tree.m_hWnd, RowPoint(0, 130));
    ASSERT_TRUE(tip.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return tip.GetAlpha() == 255; })) << "the tooltip at full opacity";
    std::vector<int> alphas;
    for (const LayeredCall& call : ScopedLayeredFunctions::CallsOn(tip.m_hWnd))
    {
        EXPECT_FALSE(call.update);
        EXPECT_EQ(call.key, RGB(255, 0, 255));
        EXPECT_EQ(call.flags, DWORD(LWA_ALPHA));
        alphas.push_back(call.alpha);
    }
    std::vector<int> fadeIn;
    for (int a = 0; a < 255; a += 10)
        fadeIn.push_back(a);
    fadeIn.push_back(255);
    EXPECT_EQ(alphas, fadeIn);
    // the mouse goes through to the row below
    CPoint over = RowPoint(0, 130);
    m_tree.ClientToScreen(&over);
    EXPECT_EQ(::WindowFromPoint(over), m_tree.m_hWnd);

    // hidden: still shown while it fades out
    g_layeredCalls.clear();
    MoveTo(m_host, CPoint(410, 310));
    m_tree.SendMessage(WM_TIMER, CTreeListCtrl::kTipTimer);
    EXPECT_TRUE(tip.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return !tip.IsWindowVisible(); })) << "the tooltip hidden";
    EXPECT_EQ(tip.GetAlpha(), 0);
    std::vector<LayeredCall> fadeOut = ScopedLayeredFunctions::CallsOn(tip.m_hWnd);
    ASSERT_EQ(fadeOut.size(), 26u);
    EXPECT_EQ(fadeOut.front().alpha, 245);
    EXPECT_EQ(fadeOut.back().alpha, 0);
}

// Without the layered-window functions the tooltip is an opaque popup that
// shows and hides at once.
TEST_F(TreeListTest, WithoutLayeredWindowsTheTooltipShowsAndHidesAtOnce)
{
    ScopedLayeredFunctions none(false);
    CTreeListCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), CWnd::FromHandle(m_host), kTreeId));
    tree.SetStyle(TLC_HEADER);
    tree.InsertColumn("Name", TLF_DEFAULT, 120);
    tree.InsertColumn("Size", TLF_DEFAULT, 40);
    tree.InsertItem("Row")->SetText("A text far wider than its cell", 1);
    Pump();
    ::KillTimer(tree.m_hWnd, CTreeListCtrl::kTipTimer);
    CTreeListTipCtrl& tip = tree.GetTipCtrl();
    EXPECT_FALSE(tip.IsLayered());
    EXPECT_EQ(tip.GetExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT), 0u);
    CPoint cell(130, tree.GetItemAreaRect().top + tree.GetRowHeight() / 2);
    MoveTo(tree.m_hWnd, cell);
    EXPECT_TRUE(tip.IsWindowVisible());
    MoveTo(m_host, CPoint(410, 310));
    tree.SendMessage(WM_TIMER, CTreeListCtrl::kTipTimer);
    EXPECT_FALSE(tip.IsWindowVisible());
    tree.DestroyWindow();
}

// The mouse messages the tree-list control receives, as a window-procedure
// hook of the thread sees them sent.
HWND g_hWatched = nullptr;
std::vector<MSG> g_watchedMouse;
LRESULT CALLBACK WatchMouse(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* pCall = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pCall->hwnd == g_hWatched && pCall->message >= WM_MOUSEFIRST &&
        pCall->message <= WM_MBUTTONDBLCLK)
    {
        MSG msg = {};
        msg.hwnd = pCall->hwnd;
        msg.message = pCall->message;
        msg.wParam = pCall->wParam;
        msg.lParam = pCall->lParam;
        g_watchedMouse.push_back(msg);
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// An opaque tooltip hands the mouse messages it catches to the control at
// the point each message was made, not where the cursor is by then.
TEST_F(TreeListOpaqueTest, TheOpaqueTooltipForwardsTheMouseWhereItWas)
{
    CTreeListTipCtrl& tip = RestOnTheTooltip();
    ASSERT_TRUE(tip.IsWindowVisible()) << "the tooltip under the cursor";
    CPoint cursor(10, 5);
    tip.ClientToScreen(&cursor);
    CRect rcTip;
    tip.GetWindowRect(&rcTip);
    const CPoint clientPoint(2, 3);
    CPoint screenPoint(rcTip.right - 3, rcTip.bottom - 2);
    ASSERT_NE(screenPoint, cursor);

    g_hWatched = m_tree.m_hWnd;
    g_watchedMouse.clear();
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, WatchMouse, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    auto forward = [&tip](UINT message, WPARAM wParam, CPoint pt)
    {
        MSG msg = {};
        msg.hwnd = tip.m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = MAKELPARAM(pt.x, pt.y);
        tip.PreTranslateMessage(&msg);
    };
    forward(WM_MOUSEMOVE, 0, clientPoint);
    forward(WM_NCLBUTTONDOWN, HTCLIENT, screenPoint);
    ::UnhookWindowsHookEx(hHook);
    g_hWatched = nullptr;

    CPoint expectedMove = clientPoint;
    tip.ClientToScreen(&expectedMove);
    m_tree.ScreenToClient(&expectedMove);
    CPoint expectedPress = screenPoint;
    m_tree.ScreenToClient(&expectedPress);
    ASSERT_EQ(g_watchedMouse.size(), 2u);
    EXPECT_EQ(g_watchedMouse[0].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(CPoint(GET_X_LPARAM(g_watchedMouse[0].lParam), GET_Y_LPARAM(g_watchedMouse[0].lParam)), expectedMove);
    EXPECT_EQ(g_watchedMouse[1].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(CPoint(GET_X_LPARAM(g_watchedMouse[1].lParam), GET_Y_LPARAM(g_watchedMouse[1].lParam)), expectedPress);
    Pump();
}

// An opaque tooltip lies under a mouse resting on the cell it shows: the
// tooltip timer keeps it there, and hides it once the mouse is over another
// window.
TEST_F(TreeListOpaqueTest, TheTooltipTimerKeepsAnOpaqueTooltipUnderTheMouse)
{
    CTreeListTipCtrl& tip = RestOnTheTooltip();
    ASSERT_TRUE(tip.IsWindowVisible()) << "the tooltip under the cursor";
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ASSERT_EQ(::WindowFromPoint(cursor), tip.m_hWnd) << "the cursor resting on the tooltip";
    m_tree.SendMessage(WM_TIMER, CTreeListCtrl::kTipTimer);
    EXPECT_TRUE(tip.IsWindowVisible());
    MoveTo(m_host, CPoint(410, 310));
    ASSERT_TRUE(tip.IsWindowVisible());
    m_tree.SendMessage(WM_TIMER, CTreeListCtrl::kTipTimer);
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(TreeListTest, AnEmptyTreePaintsOnlyItsBackground)
{
    Make(TLC_HEADER | TLC_HGRID | TLC_VGRID | TLC_HGRID_EXT | TLC_VGRID_EXT | TLC_DOUBLECOLOR, 0, {120, 100});
    kxgui::PixelBuffer image = Screen();
    CRect area = m_tree.GetItemAreaRect();
    EXPECT_EQ(image.CountColor(m_tree.GetColor(1), area), area.Width() * area.Height());
    // with empty rows asked for, the stripes and grid appear
    m_tree.SetExtendedStyle(TLC_EX_EMPTYROWS);
    image = Screen();
    EXPECT_GT(image.CountColor(m_tree.GetColor(2), area), 0);
    EXPECT_GT(image.CountColor(m_tree.GetColor(18), area), 0);
}

TEST_F(TreeListTest, StripesFollowTheRowNumbersWhileScrolling)
{
    Make(TLC_HEADER | TLC_DOUBLECOLOR, 0, {150}, CRect(0, 0, 300, 200));
    AddRows(40);
    int x = 140; // right of every text
    auto rowColor = [&](const kxgui::PixelBuffer& image, int screenRow) { return image.At(x, RowPoint(screenRow).y); };
    kxgui::PixelBuffer image = Screen();
    EXPECT_EQ(rowColor(image, 0), m_tree.GetColor(3));
    EXPECT_EQ(rowColor(image, 1), m_tree.GetColor(2));
    m_tree.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(m_tree.GetScrollPos(SB_VERT), 1);
    image = Screen();
    EXPECT_EQ(rowColor(image, 0), m_tree.GetColor(2));
    EXPECT_EQ(rowColor(image, 1), m_tree.GetColor(3));
    // the wheel scrolls a page
    m_tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    Pump();
    EXPECT_EQ(m_tree.GetScrollPos(SB_VERT), 1 + m_tree.GetItemAreaRect().Height() / m_tree.GetRowHeight());
}

TEST_F(TreeListTest, BottomGridLinesOfTheFirstColumnStopShortOfItsRightEdge)
{
    Make(TLC_HEADER | TLC_HGRID | TLC_TGRID, 0, {100, 80});
    AddRows(2);
    kxgui::PixelBuffer image = Screen();
    const CRect area = m_tree.GetItemAreaRect();
    const int y = area.top + m_tree.GetRowHeight() - 1;
    const COLORREF grid = m_tree.GetColor(18);
    EXPECT_EQ(image.At(area.left + 97, y), grid);
    EXPECT_NE(image.At(area.left + 99, y), grid);
    // a sub-item's line runs to the last pixel of its cell
    EXPECT_EQ(image.At(area.left + 100, y), grid);
    EXPECT_EQ(image.At(area.left + 179, y), grid);
}

TEST_F(TreeListTest, WideColumnsBringTheScrollBars)
{
    Make(TLC_HEADER, 0, {150}, CRect(0, 0, 300, 200));
    CRect window;
    m_tree.GetWindowRect(&window);
    // rows that fit only while there is no horizontal bar
    int avail = window.Height() - 2 - m_tree.GetHeaderCtrl().GetHeight();
    int rows = (avail - ::GetSystemMetrics(SM_CYHSCROLL)) / m_tree.GetRowHeight() + 1;
    ASSERT_LE(rows * m_tree.GetRowHeight(), avail);
    AddRows(rows);
    EXPECT_FALSE(m_tree.CWnd::GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(m_tree.CWnd::GetStyle() & WS_VSCROLL);
    m_tree.SetColumnWidth(0, 500);
    Pump();
    EXPECT_TRUE(m_tree.CWnd::GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m_tree.CWnd::GetStyle() & WS_VSCROLL);
    m_tree.SetExtendedStyle(TLC_EX_NOSCROLL);
    Pump();
    EXPECT_FALSE(m_tree.CWnd::GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(m_tree.CWnd::GetStyle() & WS_VSCROLL);
}

TEST_F(TreeListTest, TheLastColumnFillsTheWindowWithinItsLimits)
{
    // set after the columns: every column is the last one while it is inserted
    Make(TLC_HEADER, 0, {}, CRect(0, 0, 300, 200));
    m_tree.InsertColumn("Name", TLF_DEFAULT, 100);
    m_tree.InsertColumn("Rest", TLF_DEFAULT, 30, -1, 50, 250);
    m_tree.SetExtendedStyle(TLC_EX_FILLLAST);
    Pump();
    CRect client;
    m_tree.GetClientRect(&client);
    EXPECT_EQ(m_tree.GetColumnWidth(1), client.Width() - 100);
    m_tree.SetWindowPos(nullptr, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(m_tree.GetColumnWidth(1), 250);
    m_tree.SetWindowPos(nullptr, 0, 0, 120, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(m_tree.GetColumnWidth(1), 50);
}

TEST_F(TreeListTest, ScreenshotsOfAFullTree)
{
    Make(TLC_TREELIST | TLC_TREELINE | TLC_ROOTLINE | TLC_BUTTON | TLC_CHECKBOX | TLC_LOCKBOX | TLC_IMAGE | TLC_HEADER |
             TLC_HGRID | TLC_VGRID | TLC_SHOWSELFULLROWS | TLC_SHOWSELALWAYS | TLC_DOUBLECOLOR,
         0, {});
    m_tree.InsertColumn("Domain", 0x504144 | TLF_SORTABLE | TLF_SORT_ASC, 190, 0);
    m_tree.InsertColumn("Size", 0x104246 | TLF_SORTABLE, 80);
    m_tree.InsertColumn("States", 0x504144, 110, 1);
    CTreeListItem* disc = m_tree.InsertItem("Disc", TLIS_EXPANDED | TLIS_SHOWIMAGE);
    disc->SetText("4.2 GB", 1);
    CTreeListItem* vmg = m_tree.InsertItem("Video manager", TLIS_EXPANDED | TLIS_SHOWIMAGE, disc);
    m_tree.InsertItem("First play", TLIS_CHILDRENKNOWN | TLIS_SHOWIMAGE, vmg)->SetText("12 KB", 1);
    m_tree.InsertItem("Menus", TLIS_SHOWIMAGE, vmg)->SetText("not read", 2);
    CTreeListItem* vts = m_tree.InsertItem("Title set 1", TLIS_SHOWIMAGE, disc);
    m_tree.InsertItem("Title 1", TLIS_CHILDRENKNOWN | TLIS_SHOWIMAGE, vts);
    CTreeListItem* last = m_tree.InsertItem("Title set 2", TLIS_EXPANDED | TLIS_SHOWIMAGE, disc);
    CTreeListItem* title = m_tree.InsertItem("Title 2", TLIS_CHILDRENKNOWN | TLIS_SHOWIMAGE, last);
    title->SetText("1.1 GB", 1);
    m_tree.InsertItem("Backup", TLIS_CHILDRENKNOWN | TLIS_SHOWIMAGE);
    m_tree.ToggleCheck(vmg, true);
    m_tree.ToggleLock(title, true);
    m_tree.SelectItem(vmg, 0, false, false);
    Pump();
    kxgui::PixelBuffer enabled = Screen();
    kxgui::SaveArtifact(enabled, "treelist_enabled.png");
    // the selected row is filled, its icons keep the row's own background
    EXPECT_GT(enabled.CountColor(m_tree.GetColor(11), CRect(0, RowPoint(1).y, 380, RowPoint(1).y + 1)), 100);
    // tree lines and buttons in colour 19
    EXPECT_GT(enabled.CountColor(m_tree.GetColor(19), m_tree.GetItemAreaRect()), 20);

    m_tree.EnableWindow(FALSE);
    kxgui::PixelBuffer disabled = Screen();
    kxgui::SaveArtifact(disabled, "treelist_disabled.png");
    EXPECT_GT(disabled.CountColor(m_tree.GetColor(5), m_tree.GetItemAreaRect()), 1000);
}

// ---- in-place editing -------------------------------------------------------

class TreeListEditTest : public TreeListTest
{
protected:
    // Columns: an edit box, a read-only field, an edit box and a drop-down
    // list with the choices "a||b".
    void MakeEditable(DWORD dwStyle = TLC_HEADER | TLC_HGRID | TLC_VGRID)
    {
        Make(dwStyle, 0, {120, 80, 80, 80});
        const int kinds[] = {1, 0, 1, 2};
        for (int c = 0; c < 4; ++c)
            m_tree.GetColumn(c)->m_nEditor = kinds[c];
        m_tree.GetColumn(3)->m_strChoices = "a||b";
        m_items = AddRows(4);
        for (CTreeListItem* item : m_items)
        {
            item->SetText("ro", 1);
            item->SetText("10", 2);
            item->SetText("c", 3);
        }
        m_tree.SetFocus();
        Pump();
    }
    std::vector<CTreeListItem*> m_items;
};

TEST_F(TreeListEditTest, EnterEscapeAndVetoes)
{
    MakeEditable();
    CTreeListItem* item = m_items[1];
    struct Case
    {
        const char* name;
        const char* typed; // null: nothing typed
        WORD key;
        int veto; // a code answered -1, 0 for none
        std::vector<int> codes;
        const char* text;
        bool stillEditing;
    };
    const Case cases[] = {
        {"enter unchanged", nullptr, VK_RETURN, 0, {TLN_EDITORHIDDEN, TLN_ENDEDIT}, "10", false},
        {"enter changed",
         "12",
         VK_RETURN,
         0,
         {TLN_EDITORHIDDEN, TLN_TEXTCHANGING, TLN_ITEMCHANGING, TLN_ENDEDIT},
         "12",
         false},
        {"escape after typing", "99", VK_ESCAPE, 0, {TLN_EDITORHIDDEN, TLN_ENDEDIT}, "12", false},
        {"-420 refused", "77", VK_RETURN, TLN_TEXTCHANGING, {TLN_EDITORHIDDEN, TLN_TEXTCHANGING}, "77", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_notices.clear();
        ASSERT_TRUE(m_tree.BeginEdit(item, 2));
        Pump();
        ASSERT_EQ(Codes(), std::vector<int>{TLN_BEGINEDIT});
        ASSERT_TRUE(EditorShown());
        EXPECT_EQ(::GetFocus(), m_tree.GetEditorWnd()->m_hWnd);
        CRect rcCell, rcEditor;
        m_tree.GetCellRect(item, 2, &rcCell, TRUE);
        m_tree.GetEditorWnd()->GetWindowRect(&rcEditor);
        m_tree.ScreenToClient(&rcEditor);
        // over the grid lines at the top and left
        EXPECT_EQ(rcEditor, CRect(rcCell.left - 1, rcCell.top - 1, rcCell.right, rcCell.bottom));
        if (c.typed)
            kxgui::TypeText(c.typed);
        g_notices.clear();
        int veto = c.veto;
        g_answer = [veto](int code) { return code == veto ? -1 : 0; };
        Key(c.key);
        g_answer = nullptr;
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_STREQ(item->GetText(2), c.text);
        EXPECT_EQ(m_tree.IsEditing(), c.stillEditing);
        if (c.stillEditing)
        {
            EXPECT_TRUE(EditorShown());
            EXPECT_EQ(EditorText(), CString(c.typed));
            // placed again over the cell's text part itself, off the grid lines
            CRect rcAgain;
            m_tree.GetEditorWnd()->GetWindowRect(&rcAgain);
            m_tree.ScreenToClient(&rcAgain);
            EXPECT_EQ(rcAgain, rcCell);
            Key(VK_RETURN);
            EXPECT_FALSE(m_tree.IsEditing());
            item->SetText("12", 2);
        }
        else
        {
            EXPECT_EQ(g_notices.back().value1, c.typed && c.key == VK_RETURN ? 0 : 1);
            EXPECT_FALSE(EditorShown());
            // the keys go to the rows again
            EXPECT_EQ(::GetFocus(), m_tree.m_hWnd);
        }
    }
}

TEST_F(TreeListEditTest, TabMovesToTheNextEditableColumn)
{
    MakeEditable();
    CTreeListItem* item = m_items[0];
    m_tree.GetColumn(3)->m_nEditor = 0; // only read-only fields after column 2
    ASSERT_TRUE(m_tree.BeginEdit(item, 0));
    Pump();
    kxgui::TypeText("renamed");
    g_notices.clear();
    Key(VK_TAB); // skips the read-only column 1
    EXPECT_EQ(m_tree.GetEditColumn(), 2);
    EXPECT_EQ(Codes(), (std::vector<int>{TLN_EDITORHIDDEN, TLN_TEXTCHANGING, TLN_BEGINEDIT}));
    EXPECT_STREQ(item->GetText(0), "renamed");
    EXPECT_EQ(EditorText(), CString("10"));
    g_notices.clear();
    Key(VK_TAB); // nothing editable after it
    EXPECT_EQ(m_tree.GetEditColumn(), 2);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_TRUE(EditorShown());
    kxgui::InputScript().KeyDown(VK_SHIFT).Key(VK_TAB).KeyUp(VK_SHIFT).Send();
    Pump();
    EXPECT_EQ(m_tree.GetEditColumn(), 0);
    // Escape undoes the whole edit, the first column included
    Key(VK_ESCAPE);
    EXPECT_STREQ(item->GetText(0), "Row 0");
}

// Where the control last placed the drop-down list, in its client
// coordinates, with the room for the open list (the system shows only the
// closed height as the window's rectangle).
CRect g_comboPlace;
WNDPROC g_comboProc = nullptr;
LRESULT CALLBACK WatchComboPlace(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WINDOWPOSCHANGING)
    {
        const WINDOWPOS* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(pPos->flags & SWP_NOSIZE) && !(pPos->flags & SWP_NOMOVE))
            g_comboPlace.SetRect(pPos->x, pPos->y, pPos->x + pPos->cx, pPos->y + pPos->cy);
    }
    return ::CallWindowProcA(g_comboProc, hWnd, message, wParam, lParam);
}

TEST_F(TreeListEditTest, DropDownListOffersTheChoices)
{
    MakeEditable();
    struct Case
    {
        const char* cell;
        std::vector<std::string> entries;
        int selected;
    };
    const Case cases[] = {
        {"c", {"a", "", "b", "c"}, 3}, // not a choice: added and selected
        {"b", {"a", "", "b"}, 2},
        {"", {"a", "", "b"}, 1},
    };
    CComboBox& combo = m_tree.GetComboEditor();
    g_comboProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(combo.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchComboPlace)));
    for (const Case& c : cases)
    {
        m_items[2]->SetText(c.cell, 3);
        ASSERT_TRUE(m_tree.BeginEdit(m_items[2], 3));
        Pump();
        ASSERT_EQ(m_tree.GetEditorWnd(), &combo);
        EXPECT_TRUE(EditorShown());
        std::vector<std::string> entries;
        for (int i = 0; i < combo.GetCount(); ++i)
        {
            CString entry;
            combo.GetLBText(i, entry);
            entries.push_back(static_cast<LPCTSTR>(entry));
        }
        EXPECT_EQ(entries, c.entries) << c.cell;
        EXPECT_EQ(combo.GetCurSel(), c.selected) << c.cell;
        // one pixel up from the cell's text part, with six rows of room
        // below it for the open list
        CRect rcCell;
        ASSERT_TRUE(m_tree.GetCellRect(m_items[2], 3, &rcCell, TRUE));
        EXPECT_EQ(g_comboPlace,
                  CRect(rcCell.left, rcCell.top - 1, rcCell.right, rcCell.bottom - 1 + 6 * m_tree.GetRowHeight()));
        g_notices.clear();
        Key(VK_RETURN); // the entry chosen is the text kept: nothing changed
        EXPECT_STREQ(m_items[2]->GetText(3), c.cell);
        EXPECT_EQ(g_notices.back().value1, 1);
    }
    // choosing another entry changes the cell
    ASSERT_TRUE(m_tree.BeginEdit(m_items[2], 3));
    Pump();
    combo.SetCurSel(0);
    Key(VK_RETURN);
    EXPECT_STREQ(m_items[2]->GetText(3), "a");
}

// A refused choice opens the drop-down list again where it was, with the
// room for its list below the cell.
TEST_F(TreeListEditTest, ARefusedChoiceReopensTheDropDownListWithItsRoom)
{
    MakeEditable();
    CComboBox& combo = m_tree.GetComboEditor();
    g_comboProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(combo.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchComboPlace)));
    ASSERT_TRUE(m_tree.BeginEdit(m_items[2], 3));
    Pump();
    ASSERT_EQ(m_tree.GetEditorWnd(), &combo);
    combo.SetCurSel(0);
    g_comboPlace.SetRectEmpty();
    g_notices.clear();
    g_answer = [](int code) { return code == TLN_TEXTCHANGING ? -1 : 0; };
    Key(VK_RETURN);
    g_answer = nullptr;
    EXPECT_EQ(Codes(), (std::vector<int>{TLN_EDITORHIDDEN, TLN_TEXTCHANGING}));
    EXPECT_TRUE(m_tree.IsEditing());
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(::GetFocus(), combo.m_hWnd);
    EXPECT_EQ(EditorText(), CString("a"));
    CRect rcCell;
    ASSERT_TRUE(m_tree.GetCellRect(m_items[2], 3, &rcCell, TRUE));
    EXPECT_EQ(g_comboPlace,
              CRect(rcCell.left, rcCell.top - 1, rcCell.right, rcCell.bottom - 1 + 6 * m_tree.GetRowHeight()));
    Key(VK_ESCAPE);
    EXPECT_STREQ(m_items[2]->GetText(3), "c");
}

// An item scrolled out of view is edited without an editor on show; Enter
// then changes none of its texts.
TEST_F(TreeListEditTest, AnEditWithoutAnEditorOnShowKeepsTheTexts)
{
    MakeEditable();
    CTreeListItem* item = AddRows(30).back();
    item->SetText("10", 2);
    Pump();
    CRect rc;
    ASSERT_FALSE(m_tree.GetCellRect(item, 2, &rc, TRUE)) << "the item out of view";
    g_notices.clear();
    ASSERT_TRUE(m_tree.BeginEdit(item, 2));
    Pump();
    EXPECT_TRUE(m_tree.IsEditing());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(::GetFocus(), m_tree.m_hWnd);
    Key(VK_RETURN);
    EXPECT_FALSE(m_tree.IsEditing());
    EXPECT_STREQ(item->GetText(2), "10");
    ASSERT_EQ(Codes(), (std::vector<int>{TLN_BEGINEDIT, TLN_EDITORHIDDEN, TLN_ENDEDIT}));
    EXPECT_EQ(g_notices.back().value1, 1);
}

TEST_F(TreeListEditTest, ReadOnlyFieldShowsTheTextAndIgnoresArrows)
{
    MakeEditable();
    m_tree.GetColumn(1)->m_dwFormat = (TLF_DEFAULT & ~TLF_TEXT_LEFT) | TLF_TEXT_RIGHT;
    m_tree.SelectItem(m_items[1], 0, false, false);
    ASSERT_TRUE(m_tree.BeginEdit(m_items[1], 1));
    Pump();
    CWnd* field = m_tree.GetEditorWnd();
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditorText(), CString("ro"));
    EXPECT_EQ(field->GetStyle() & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
    for (WORD key : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT})
        Key(key);
    EXPECT_TRUE(m_tree.IsEditing());
    EXPECT_EQ(m_tree.GetCaretItem(), m_items[1]);
    // the button face around the text, the text at the right
    field->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(field->m_hWnd);
    CRect rc;
    field->GetClientRect(&rc);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(shot.At(2, rc.Height() / 2), face);
    CRect left(0, 0, rc.Width() / 2, rc.Height());
    EXPECT_EQ(shot.CountColor(face, left), left.Width() * left.Height());
    EXPECT_LT(shot.CountColor(face, CRect(rc.Width() / 2, 0, rc.Width(), rc.Height())), rc.Width() / 2 * rc.Height());
    // the field carries no text into the cell
    g_notices.clear();
    Key(VK_RETURN);
    EXPECT_EQ(Codes(), (std::vector<int>{TLN_EDITORHIDDEN, TLN_ENDEDIT}));
}

TEST_F(TreeListEditTest, ReadOnlyStyleRefusesAndDeletingEndsTheEdit)
{
    MakeEditable(TLC_HEADER | TLC_READONLY);
    EXPECT_FALSE(m_tree.BeginEdit(m_items[0], 0));
    EXPECT_FALSE(EditorShown());
    m_tree.SetStyle(TLC_HEADER);

    ASSERT_TRUE(m_tree.BeginEdit(m_items[3], 0));
    Pump();
    kxgui::TypeText("typed");
    g_notices.clear();
    m_tree.DeleteItem(m_items[3]);
    Pump();
    EXPECT_FALSE(m_tree.IsEditing());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Codes(), std::vector<int>{TLN_SELCHANGING});
    EXPECT_EQ(m_tree.GetRowCount(), 3);
}

TEST_F(TreeListEditTest, ClicksAndTheFocusEndTheEdit)
{
    MakeEditable();
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool kept; // the typed text stays
    };
    const Case cases[] = {
        {"click on another row", [this] { Click(RowPoint(3, 60)); }, true},
        {"click below the rows", [this] { Click(RowPoint(8, 60)); }, true},
        {"click on the header", [this] { Click(CPoint(60, m_tree.GetHeaderRect().CenterPoint().y)); }, true},
        {"right click on another row", [this] { Click(RowPoint(3, 60), false, false, true); }, false},
        {"the focus leaves",
         [this]
         {
             ::SetFocus(m_host);
             Pump();
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_items[0]->SetText("Row 0", 0);
        m_tree.SetFocus();
        ASSERT_TRUE(m_tree.BeginEdit(m_items[0], 0));
        Pump();
        kxgui::TypeText("new");
        c.act();
        EXPECT_FALSE(m_tree.IsEditing());
        EXPECT_FALSE(EditorShown());
        EXPECT_STREQ(m_items[0]->GetText(0), c.kept ? "new" : "Row 0");
    }
    // a click on another column of the edited item moves the editor there
    m_tree.SetFocus();
    ASSERT_TRUE(m_tree.BeginEdit(m_items[0], 0));
    Pump();
    Click(RowPoint(0, 120 + 80 + 40));
    EXPECT_TRUE(m_tree.IsEditing());
    EXPECT_EQ(m_tree.GetEditColumn(), 2);
    // a refused conclusion swallows the click on another row
    kxgui::TypeText("5");
    g_answer = [](int code) { return code == TLN_TEXTCHANGING ? -1 : 0; };
    Click(RowPoint(2, 60));
    g_answer = nullptr;
    EXPECT_TRUE(m_tree.IsEditing());
    EXPECT_EQ(m_tree.GetCaretItem(), m_items[0]);
    Key(VK_ESCAPE);
}

TEST_F(TreeListEditTest, ScreenshotsOfAnOpenEditAndDropDown)
{
    MakeEditable(TLC_HEADER | TLC_HGRID | TLC_VGRID | TLC_SHOWSELFULLROWS);
    m_tree.SelectItem(m_items[1], 0, false, false);
    ASSERT_TRUE(m_tree.BeginEdit(m_items[1], 0));
    Pump();
    kxgui::TypeText("Edited name");
    kxgui::PixelBuffer edit = Screen();
    kxgui::SaveArtifact(edit, "treelist_edit.png");
    // the edit box's white over the selected row
    CRect rcEditor;
    m_tree.GetEditorWnd()->GetWindowRect(&rcEditor);
    m_tree.ScreenToClient(&rcEditor);
    EXPECT_GT(edit.CountColor(RGB(255, 255, 255), rcEditor), rcEditor.Width() * rcEditor.Height() / 2);
    Key(VK_RETURN);

    ASSERT_TRUE(m_tree.BeginEdit(m_items[1], 3));
    Pump();
    m_tree.GetComboEditor().ShowDropDown(TRUE);
    Pump();
    EXPECT_TRUE(m_tree.GetComboEditor().GetDroppedState());
    // the open list is a popup of its own
    HWND hList = ::FindWindowA("ComboLBox", nullptr);
    ASSERT_TRUE(hList && ::IsWindowVisible(hList));
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    Pump();
    kxgui::PixelBuffer shot = Screen();
    PastePopup(shot, m_tree.m_hWnd, hList);
    kxgui::SaveArtifact(shot, "treelist_dropdown.png");
    m_tree.GetComboEditor().ShowDropDown(FALSE);
    Key(VK_ESCAPE);
}

// ---- dragging ---------------------------------------------------------------

class TreeListDragTest : public TreeListTest
{
protected:
    const DWORD kSourceStyle = TLC_TREELIST | TLC_BUTTON | TLC_HEADER | TLC_MULTIPLESELECT | TLC_DRAG | TLC_DROP |
                               TLC_DROPTHIS | TLC_DROPROOT | TLC_SHOWSELFULLROWS | TLC_HGRID;
    // The source on the left, a second control on the right.
    void MakeTwo(DWORD dwOtherStyle, CRect rcOther = CRect(210, 0, 410, 300))
    {
        Make(kSourceStyle, 0, {180}, CRect(0, 0, 200, 300));
        ASSERT_TRUE(m_other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rcOther, CWnd::FromHandle(m_host), kOtherTreeId));
        m_other.SetStyle(dwOtherStyle);
        m_other.InsertColumn("Target", TLF_DEFAULT, 180);
        m_a = m_tree.InsertItem("A", TLIS_CHILDRENKNOWN);
        m_a1 = m_tree.InsertItem("a1", TLIS_CHILDRENKNOWN, m_a);
        m_b = m_tree.InsertItem("B", TLIS_CHILDRENKNOWN);
        m_b1 = m_tree.InsertItem("b1", TLIS_CHILDRENKNOWN, m_b);
        m_c = m_tree.InsertItem("C", TLIS_CHILDRENKNOWN);
        m_tree.Expand(m_a, TLE_EXPAND);
        m_tree.Expand(m_b, TLE_EXPAND);
        Pump();
    }
    CPoint OtherRow(int screenRow, int x = 60) const
    {
        return CPoint(x,
                      m_other.GetItemAreaRect().top + screenRow * m_other.GetRowHeight() + m_other.GetRowHeight() / 2);
    }
    void MoveOver(HWND hWnd, CPoint point)
    {
        MoveTo(hWnd, point);
        Pump();
    }
    void Release()
    {
        kxgui::InputScript().ButtonUp().Send();
        Pump();
    }
    int Count(int code, UINT id) const
    {
        int n = 0;
        for (const Notice& notice : g_notices)
            n += notice.code == code && notice.id == id;
        return n;
    }
    HCURSOR Arrow() const { return ::LoadCursor(nullptr, IDC_ARROW); }
    // Selects the item and presses the button on it (one press, never the
    // second click of a double click).
    void StartDragOn(CTreeListItem* item, CPoint point)
    {
        m_tree.SelectItem(item, 0, false, false);
        kxgui::InputScript().MoveTo(m_tree.m_hWnd, point).ButtonDown().Send();
        Pump();
        ASSERT_TRUE(m_tree.IsDragging());
    }

    CTreeListItem *m_a = nullptr, *m_a1 = nullptr, *m_b = nullptr, *m_b1 = nullptr, *m_c = nullptr;
};

TEST_F(TreeListDragTest, BetweenTwoControls)
{
    // opaque popups: the drag image is the one-row strip
    ScopedLayeredFunctions none(false);
    MakeTwo(TLC_TREELIST | TLC_HEADER | TLC_DROP | TLC_DROPROOT);
    CTreeListItem* t0 = m_other.InsertItem("T0", TLIS_CHILDRENKNOWN);
    CTreeListItem* t1 = m_other.InsertItem("T1", TLIS_CHILDRENKNOWN);
    Pump();
    // rows of the source: A a1 B b1 C; A selected, then B added by Control
    Click(RowPoint(0));
    g_notices.clear();
    kxgui::InputScript().KeyDown(VK_CONTROL).MoveTo(m_tree.m_hWnd, RowPoint(2)).ButtonDown().KeyUp(VK_CONTROL).Send();
    Pump();
    ASSERT_TRUE(m_a->IsSelected() && m_b->IsSelected());
    ASSERT_TRUE(m_tree.IsDragging());
    EXPECT_EQ(::GetCapture(), m_tree.m_hWnd);
    EXPECT_EQ(Count(TLN_BEGINDRAG, kTreeId), 1);
    EXPECT_EQ(g_notices.back().source, &m_tree);

    // within the system's drag rectangle nothing shows
    MoveOver(m_tree.m_hWnd, CPoint(121, RowPoint(2).y + 1));
    EXPECT_EQ(m_tree.GetDragImage(), nullptr);

    struct Step
    {
        const char* name;
        int row;
        HCURSOR cursor;
        bool arrowShown;
    };
    HCURSOR drop = m_tree.GetDropCursor(true);
    const Step steps[] = {
        {"onto itself", 2, Arrow(), false},
        {"below itself", 3, Arrow(), false},
        {"below another selected item at its depth", 1, Arrow(), false},
        {"onto another item", 4, drop, true},
        {"the empty area, the item being top-level", 8, Arrow(), false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        MoveOver(m_tree.m_hWnd, RowPoint(s.row, 100));
        ASSERT_NE(m_tree.GetDragImage(), nullptr);
        EXPECT_TRUE(m_tree.GetDragImage()->IsWindowVisible());
        EXPECT_EQ(::GetCursor(), s.cursor);
        EXPECT_EQ(m_tree.GetDropArrow()->IsWindowVisible() != FALSE, s.arrowShown);
    }
    EXPECT_EQ(Count(TLN_DRAGENTER, kTreeId), 1);
    EXPECT_EQ(Count(TLN_DRAGOVER, kTreeId), 1); // only over C
    // the drag image follows the mouse, opaque a little below right of it
    CRect rcImage;
    m_tree.GetDragImage()->GetWindowRect(&rcImage);
    CPoint mouse = RowPoint(8, 100);
    m_tree.ClientToScreen(&mouse);
    EXPECT_EQ(rcImage.TopLeft(), CPoint(mouse.x + 20, mouse.y + 4));
    EXPECT_EQ(rcImage.Height(), m_tree.GetRowHeight());

    // over the other control: it is left here and entered there
    g_notices.clear();
    MoveOver(m_other.m_hWnd, OtherRow(1));
    EXPECT_EQ(CodesFrom(kTreeId), std::vector<int>{TLN_DRAGLEAVE});
    EXPECT_EQ(CodesFrom(kOtherTreeId), (std::vector<int>{TLN_DRAGENTER, TLN_DRAGOVER}));
    EXPECT_EQ(::GetCursor(), drop);
    EXPECT_EQ(m_other.GetDropHighlight(), t1);
    CRect rcArrow, rcRow;
    m_tree.GetDropArrow()->GetWindowRect(&rcArrow);
    m_other.GetItemRect(t1, &rcRow);
    CPoint edge(0, rcRow.CenterPoint().y);
    m_other.ClientToScreen(&edge);
    EXPECT_EQ(rcArrow.TopLeft(), CPoint(edge.x - 18, edge.y - 9));

    kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_host);
    PastePopup(shot, m_host, m_tree.GetDragImage()->m_hWnd);
    PastePopup(shot, m_host, m_tree.GetDropArrow()->m_hWnd);
    kxgui::SaveArtifact(shot, "treelist_drag.png");
    // the arrow's blue at the target's left edge
    CPoint inShot = edge;
    ::ScreenToClient(m_host, &inShot);
    EXPECT_EQ(shot.At(inShot.x - 10, inShot.y), RGB(0, 0, 255));

    // the empty area of a control that takes drops to the top level
    MoveOver(m_other.m_hWnd, OtherRow(6));
    EXPECT_EQ(::GetCursor(), drop);
    EXPECT_EQ(m_other.GetDropHighlight(), nullptr);

    // released over T0: left, then dropped there
    MoveOver(m_other.m_hWnd, OtherRow(0));
    g_notices.clear();
    Release();
    EXPECT_EQ(CodesFrom(kOtherTreeId), (std::vector<int>{TLN_DRAGOVER, TLN_DRAGLEAVE, TLN_DROP}));
    EXPECT_EQ(g_notices.back().item, t0);
    EXPECT_EQ(g_notices.back().source, &m_tree);
    EXPECT_FALSE(m_tree.IsDragging());
    EXPECT_EQ(m_tree.GetDragImage(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_other.GetDropHighlight(), nullptr);

    // a second drag over the same target asks it again
    g_notices.clear();
    kxgui::InputScript().MoveTo(m_tree.m_hWnd, RowPoint(4)).ButtonDown().Send();
    Pump();
    MoveOver(m_tree.m_hWnd, RowPoint(4, 150));
    MoveOver(m_other.m_hWnd, OtherRow(1));
    g_answer = [](int code) { return code == TLN_DRAGOVER ? -1 : 0; };
    MoveOver(m_other.m_hWnd, OtherRow(0));
    EXPECT_EQ(::GetCursor(), m_tree.GetDropCursor(false));
    Release();
    g_answer = nullptr;
    EXPECT_EQ(Count(TLN_DRAGENTER, kOtherTreeId), 1);
    EXPECT_EQ(Count(TLN_DROP, kOtherTreeId), 0);
}

// Where layered windows exist the drag image is a 320-pixel square centred
// on the mouse, rendered by one UpdateLayeredWindow that fades the snapshot
// at opacity 160 (an opacity set on the window beforehand would make that
// update fail, and one set afterwards would replace the picture); the drop
// arrow gets its opacity when it is shown.
TEST_F(TreeListDragTest, TheLayeredDragImageIsRenderedInOneUpdate)
{
    ASSERT_TRUE(treelist::IsLayeredAvailable());
    ScopedLayeredFunctions recording(true);
    MakeTwo(TLC_TREELIST | TLC_HEADER | TLC_DROP);
    m_other.InsertItem("T0", TLIS_CHILDRENKNOWN);
    Pump();
    StartDragOn(m_b, RowPoint(2));
    MoveOver(m_other.m_hWnd, OtherRow(0));
    CTreeListDragImage* pImage = m_tree.GetDragImage();
    ASSERT_NE(pImage, nullptr);
    EXPECT_TRUE(pImage->IsLayered());
    EXPECT_TRUE(pImage->IsWindowVisible());
    EXPECT_EQ(pImage->GetExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT), DWORD(WS_EX_LAYERED | WS_EX_TRANSPARENT));
    CRect rcImage;
    pImage->GetWindowRect(&rcImage);
    CPoint mouse = OtherRow(0);
    m_other.ClientToScreen(&mouse);
    EXPECT_EQ(rcImage, CRect(mouse.x - 160, mouse.y - 160, mouse.x + 160, mouse.y + 160));

    std::vector<LayeredCall> calls = ScopedLayeredFunctions::CallsOn(pImage->m_hWnd);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].update);
    EXPECT_TRUE(calls[0].result);
    EXPECT_EQ(calls[0].alpha, 160);
    EXPECT_EQ(calls[0].flags, DWORD(ULW_ALPHA));
    std::vector<LayeredCall> arrow = ScopedLayeredFunctions::CallsOn(m_tree.GetDropArrow()->m_hWnd);
    ASSERT_FALSE(arrow.empty());
    EXPECT_FALSE(arrow.back().update);
    EXPECT_EQ(arrow.back().alpha, 160);

    // the picture as the display shows it
    CRect rcHost;
    ::GetWindowRect(m_host, &rcHost);
    rcHost.UnionRect(&rcHost, &rcImage);
    kxgui::SaveArtifact(CaptureDisplay(rcHost), "treelist_drag_layered.png");
    Release();
    EXPECT_EQ(m_tree.GetDragImage(), nullptr);
}

TEST_F(TreeListDragTest, RefusingTargetsAndEscapes)
{
    MakeTwo(TLC_TREELIST | TLC_HEADER | TLC_DROP);
    m_other.InsertItem("T0", TLIS_CHILDRENKNOWN);
    Pump();
    StartDragOn(m_c, RowPoint(4));
    MoveOver(m_tree.m_hWnd, RowPoint(4, 150));
    // a parent refusing -423 keeps its control from being entered
    g_answer = [](int code) { return code == TLN_DRAGENTER ? -1 : 0; };
    g_notices.clear();
    MoveOver(m_other.m_hWnd, OtherRow(0));
    EXPECT_EQ(::GetCursor(), m_tree.GetDropCursor(false));
    ASSERT_NE(m_tree.GetDropArrow(), nullptr);
    EXPECT_FALSE(m_tree.GetDropArrow()->IsWindowVisible());
    EXPECT_EQ(Count(TLN_DRAGOVER, kOtherTreeId), 0);
    g_answer = nullptr;
    // the empty area without root drops refuses
    MoveOver(m_other.m_hWnd, OtherRow(5));
    EXPECT_EQ(::GetCursor(), m_tree.GetDropCursor(false));
    // outside every tree list
    MoveOver(m_host, CPoint(205, 200));
    EXPECT_EQ(::GetCursor(), m_tree.GetDropCursor(false));
    // keys are swallowed while dragging; cancelling ends the drag
    MoveOver(m_other.m_hWnd, OtherRow(0));
    Key(VK_DOWN);
    EXPECT_EQ(m_tree.GetCaretItem(), m_c);
    g_notices.clear();
    m_tree.SendMessage(WM_CANCELMODE);
    Pump();
    EXPECT_FALSE(m_tree.IsDragging());
    EXPECT_EQ(m_tree.GetDragImage(), nullptr);
    EXPECT_EQ(CodesFrom(kOtherTreeId), std::vector<int>{TLN_DRAGLEAVE});
    Release();
    EXPECT_FALSE(HasCode(TLN_DROP));
}

TEST_F(TreeListDragTest, PressAndReleaseWithoutMovingDropsNothing)
{
    MakeTwo(TLC_DROP);
    g_notices.clear();
    StartDragOn(m_c, RowPoint(4));
    EXPECT_TRUE(m_tree.IsDragging());
    MoveOver(m_tree.m_hWnd, CPoint(122, RowPoint(4).y + 1));
    Release();
    EXPECT_EQ(::FindWindowA("VUDE.TLCDAW", nullptr), nullptr);
    EXPECT_EQ(::FindWindowA("VUDE.TLCDOW", nullptr), nullptr);
    // the release still drops onto the item itself, which changes nothing
    std::vector<int> dragCodes;
    for (int code : Codes())
    {
        if (IsDragNotice(code))
            dragCodes.push_back(code);
    }
    EXPECT_EQ(dragCodes, (std::vector<int>{TLN_BEGINDRAG, TLN_DRAGLEAVE}));
    EXPECT_FALSE(m_tree.IsDragging());

    // refused by the parent, no drag begins (pressed away from the last
    // release, so that it is no double click)
    g_answer = [](int code) { return code == TLN_BEGINDRAG ? -1 : 0; };
    kxgui::InputScript().MoveTo(m_tree.m_hWnd, RowPoint(4, 40)).ButtonDown().Send();
    Pump();
    EXPECT_FALSE(m_tree.IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
    Release();
    g_answer = nullptr;
}

TEST_F(TreeListDragTest, HoveringExpandsAndScrollsATreeTarget)
{
    MakeTwo(TLC_TREELIST | TLC_BUTTON | TLC_HEADER | TLC_DROP, CRect(210, 0, 410, 130));
    std::vector<CTreeListItem*> rows;
    for (int i = 0; i < 20; ++i)
    {
        CString text;
        text.Format("T%d", i);
        rows.push_back(m_other.InsertItem(text, TLIS_CHILDRENKNOWN));
        m_other.InsertItem("child", TLIS_CHILDRENKNOWN, rows.back());
    }
    Pump();
    int fit = m_other.GetItemAreaRect().Height() / m_other.GetRowHeight();
    ASSERT_GE(fit, 3);
    StartDragOn(m_c, RowPoint(4));
    MoveOver(m_tree.m_hWnd, RowPoint(4, 150));

    struct Case
    {
        bool refused;
        DWORD atLeast;
    };
    for (const Case& c : {Case{true, 500}, Case{false, 1000}})
    {
        SCOPED_TRACE(c.refused ? "refused" : "allowed");
        CTreeListItem* item = rows[c.refused ? 1 : 2];
        bool refused = c.refused;
        g_answer = [refused](int code) { return code == TLN_DRAGOVER && refused ? -1 : 0; };
        DWORD start = ::GetTickCount();
        MoveOver(m_other.m_hWnd, OtherRow(c.refused ? 1 : 2));
        EXPECT_FALSE(item->IsExpanded());
        EXPECT_EQ(m_other.GetHoverItem(), item);
        EXPECT_EQ(m_other.GetHoverRow(), m_other.GetItemRow(item));
        ASSERT_TRUE(PumpUntil([item] { return item->IsExpanded(); }));
        EXPECT_GE(::GetTickCount() - start, c.atLeast);
        m_other.Expand(item, TLE_COLLAPSE);
    }

    // the bottom row scrolls one row at a time while the mouse stays
    g_answer = nullptr;
    int bottom = (m_other.GetItemAreaRect().Height() - 1) / m_other.GetRowHeight();
    DWORD start = ::GetTickCount();
    MoveOver(m_other.m_hWnd, OtherRow(bottom));
    ASSERT_TRUE(PumpUntil([this] { return m_other.GetScrollPos(SB_VERT) >= 1; }));
    EXPECT_GE(::GetTickCount() - start, 200u);
    ASSERT_TRUE(PumpUntil([this] { return m_other.GetScrollPos(SB_VERT) >= 3; }));
    EXPECT_EQ(m_other.GetHoverItem(), m_other.GetItemAtRow(m_other.GetScrollPos(SB_VERT) + bottom));
    EXPECT_EQ(m_other.GetHoverRow(), m_other.GetItemRow(m_other.GetHoverItem()));
    // the top row scrolls back
    MoveOver(m_other.m_hWnd, OtherRow(0));
    ASSERT_TRUE(PumpUntil([this] { return m_other.GetScrollPos(SB_VERT) == 0; }));
    // at the top the scrolling stops; resting on the row the scroll brought
    // under the mouse opens it
    CTreeListItem* top = m_other.GetItemAtRow(0);
    ASSERT_EQ(m_other.GetHoverItem(), top);
    ASSERT_FALSE(top->IsExpanded());
    MoveOver(m_other.m_hWnd, OtherRow(0, 70));
    EXPECT_TRUE(PumpUntil([top] { return top->IsExpanded(); })) << "the top row expanded";
    // a row coming in above moves the hover item's row with it
    ASSERT_EQ(m_other.GetHoverItem(), top);
    EXPECT_EQ(m_other.GetHoverRow(), 0);
    m_other.InsertItem("new", TLIS_CHILDRENKNOWN, TLI_ROOT, TLI_FIRST);
    EXPECT_EQ(m_other.GetHoverRow(), 1);
    Release();
    EXPECT_EQ(m_other.GetHoverItem(), nullptr);
    EXPECT_EQ(m_other.GetHoverRow(), -1);

    // a drop on the bottom row leaves no scrolling behind
    StartDragOn(m_c, RowPoint(4));
    MoveOver(m_tree.m_hWnd, RowPoint(4, 150));
    const int nBefore = m_other.GetScrollPos(SB_VERT);
    MoveOver(m_other.m_hWnd, OtherRow(bottom));
    ASSERT_TRUE(PumpUntil([this, nBefore] { return m_other.GetScrollPos(SB_VERT) > nBefore; }));
    Release();
    EXPECT_FALSE(::KillTimer(m_other.m_hWnd, 1));
    EXPECT_FALSE(::KillTimer(m_other.m_hWnd, 2));
}

TEST_F(TreeListDragTest, ColumnsDragAlongTheHeader)
{
    Make(TLC_HEADER | TLC_HEADDRAGDROP, 0, {100, 80, 60});
    AddRows(3);
    CTreeListHeaderCtrl& header = m_tree.GetHeaderCtrl();
    int y = header.GetHeight() / 2;
    kxgui::InputScript().MoveTo(header.m_hWnd, CPoint(50, y)).ButtonDown().Send();
    Pump();
    EXPECT_TRUE(header.IsDraggingColumn());
    MoveOver(header.m_hWnd, CPoint(51, y));
    EXPECT_EQ(header.GetColumnImage(), nullptr);
    MoveOver(header.m_hWnd, CPoint(170, y)); // nearest boundary: after "Size" at 180
    ASSERT_NE(header.GetColumnImage(), nullptr);
    ASSERT_NE(header.GetColumnMarker(), nullptr);
    EXPECT_TRUE(header.GetColumnMarker()->IsWindowVisible());
    CRect rcMarker, rcImage;
    header.GetColumnMarker()->GetWindowRect(&rcMarker);
    CPoint boundary(180 - 6, -11);
    header.ClientToScreen(&boundary);
    EXPECT_EQ(rcMarker.TopLeft(), boundary);
    header.GetColumnImage()->GetWindowRect(&rcImage);
    CPoint imageAt(120, 0);
    header.ClientToScreen(&imageAt);
    EXPECT_EQ(rcImage.TopLeft(), imageAt); // moved by the mouse, in the header's band
    EXPECT_EQ(rcImage.Width(), 100);
    // the red marker's upward arrow under the boundary and the image of the
    // dragged column
    kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_host);
    PastePopup(shot, m_host, header.GetColumnImage()->m_hWnd);
    PastePopup(shot, m_host, header.GetColumnMarker()->m_hWnd);
    kxgui::SaveArtifact(shot, "treelist_column_drag.png");
    CPoint marker = rcMarker.TopLeft(), image = rcImage.TopLeft();
    ::ScreenToClient(m_host, &marker);
    ::ScreenToClient(m_host, &image);
    // (the downward arrow lies above the host's client area, out of the shot)
    const int up = marker.y + 21 + header.GetHeight();
    EXPECT_GT(shot.CountColor(RGB(255, 0, 0), RECT{marker.x, up - 10, marker.x + 13, up}), 20);
    EXPECT_GT(shot.CountColor(::GetSysColor(COLOR_BTNSHADOW),
                              RECT{image.x, image.y, image.x + 100, image.y + header.GetHeight()}),
              0);
    // just past the last column's edge (240): last
    MoveOver(header.m_hWnd, CPoint(250, y));
    EXPECT_TRUE(header.GetColumnMarker()->IsWindowVisible());
    Release();
    EXPECT_EQ(m_tree.GetDisplayOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(header.IsDraggingColumn());
    EXPECT_EQ(header.GetColumnImage(), nullptr);
    EXPECT_EQ(::FindWindowA("VUDE.TLCDOW", nullptr), nullptr);

    // onto its own place: nothing changes
    kxgui::InputScript().MoveTo(header.m_hWnd, CPoint(40, y)).ButtonDown().Send();
    Pump();
    MoveOver(header.m_hWnd, CPoint(60, y));
    Release();
    EXPECT_EQ(m_tree.GetDisplayOrder(), (std::vector<int>{1, 2, 0}));

    // let go outside the header's band, 16 pixels longer at either end: no
    // marker while there, and the column stays
    struct Away
    {
        const char* name;
        DWORD style;
        CPoint point;
    };
    const Away aways[] = {
        {"40 pixels right of the last column", TLC_HEADER | TLC_HEADDRAGDROP, CPoint(280, y)},
        {"17 pixels left of the first column", TLC_HEADER | TLC_HEADDRAGDROP, CPoint(-17, y)},
        {"30 pixels below the header, dragged freely", TLC_HEADER | TLC_HEADFULLDRAG,
         CPoint(100, header.GetHeight() + 30)},
    };
    int xPress = 20; // each press away from the last, so that none is a double click
    for (const Away& a : aways)
    {
        SCOPED_TRACE(a.name);
        m_tree.SetStyle(a.style);
        Pump();
        kxgui::InputScript().MoveTo(header.m_hWnd, CPoint(xPress, y)).ButtonDown().Send();
        xPress += 15;
        Pump();
        MoveOver(header.m_hWnd, CPoint(120, y)); // a place first: after "State"
        ASSERT_NE(header.GetColumnMarker(), nullptr);
        EXPECT_TRUE(header.GetColumnMarker()->IsWindowVisible());
        MoveOver(header.m_hWnd, a.point);
        EXPECT_FALSE(header.GetColumnMarker()->IsWindowVisible());
        Release();
        EXPECT_EQ(m_tree.GetDisplayOrder(), (std::vector<int>{1, 2, 0}));
    }
}

// A column can be grabbed by any part of its header but the frame: the
// sort mark, the image, and the text content on either side of the image.
TEST_F(TreeListDragTest, ColumnZonesOfAHeader)
{
    Make(TLC_HEADER | TLC_HEADDRAGDROP, 0, {});
    const DWORD base = TLF_HDR_LEFT | TLF_SHOWTEXT | TLF_SHOWIMAGE;
    m_tree.InsertColumn("Centre", base | TLF_IMAGE_CENTER, 100, 0);
    m_tree.InsertColumn("Right", base | TLF_IMAGE_RIGHT | TLF_SORTABLE, 100, 0);
    m_tree.InsertColumn("Left", base | TLF_IMAGE_LEFT, 100, 0);
    m_tree.InsertColumn("Image only", TLF_SHOWIMAGE | TLF_IMAGE_CENTER, 100, 0);
    Pump();
    CTreeListHeaderCtrl& header = m_tree.GetHeaderCtrl();
    const int y = header.GetHeight() / 2;
    struct Case
    {
        int x;
        UINT zones;
        int column;
    } cases[] = {
        {1, 1, 0},   {10, 8, 0},  {47, 4, 0},
        {80, 8, 0},  {97, 1, 0}, // image centred at 41..57
        {190, 2, 1}, {175, 4, 1}, {150, 8, 1},
        {215, 4, 2}, {250, 8, 2}, // mark 189..197, image 173..189; left image 202..218
        {347, 4, 3}, {310, 0, 3}, {400, 0, -1},
    };
    for (const Case& c : cases)
    {
        int nColumn = -2;
        EXPECT_EQ(header.ColumnZones(CPoint(c.x, y), nColumn), c.zones) << "x " << c.x;
        EXPECT_EQ(nColumn, c.column) << "x " << c.x;
    }
}

TEST_F(TreeListDragTest, SnapshotOfTheRowsAroundTheGrabPoint)
{
    Make(TLC_HEADER | TLC_SHOWSELFULLROWS, 0, {200});
    AddRows(5);
    m_tree.SetFocus();
    m_tree.SelectItem(m_tree.GetItemAtRow(2), 0, false, false);
    Pump();
    const COLORREF white = RGB(255, 255, 255);
    kxgui::DibCanvas canvas(320, 320, white);
    int h = m_tree.GetRowHeight();
    // grabbed in the middle of row 2, 100 pixels into the column
    m_tree.DrawSnapshot(CDC::FromHandle(canvas.Dc()), CPoint(100, 2 * h + h / 2), 320);
    kxgui::PixelBuffer shot = canvas.Pixels();
    COLORREF selected = m_tree.GetColor(8);
    EXPECT_EQ(shot.At(250, 160), selected);      // the grabbed row, filled
    EXPECT_EQ(shot.At(250, 160 - 2 * h), white); // another row: no background
    EXPECT_EQ(shot.At(40, 160), white);          // left of the rows
    EXPECT_EQ(shot.At(160, 160 + 3 * h), white); // below the last row
    EXPECT_LT(shot.CountColor(white, CRect(60, 160 - 2 * h - h / 2, 260, 160 - h - h / 2)), 200 * h); // its text

    // the grid lines under the rows: the closing line under the last row, or
    // with the grid continued below the rows, the empty rows' lines
    const COLORREF grid = m_tree.GetColor(18);
    const int yTop = 160 - (2 * h + h / 2); // row 0
    struct Grid
    {
        const char* name;
        DWORD style;
        int yLine;   // a grid line across the column
        int yNoLine; // none
    };
    const Grid grids[] = {
        {"closing line", TLC_HGRID, yTop + 5 * h - 1, yTop + 6 * h - 1},
        {"empty rows", TLC_HGRID | TLC_HGRID_EXT | TLC_TGRID, yTop + 6 * h - 1, yTop + 6 * h - 2},
    };
    for (const Grid& g : grids)
    {
        SCOPED_TRACE(g.name);
        m_tree.SetStyle(TLC_HEADER | TLC_SHOWSELFULLROWS | g.style);
        kxgui::DibCanvas gridCanvas(320, 320, white);
        m_tree.DrawSnapshot(CDC::FromHandle(gridCanvas.Dc()), CPoint(100, 2 * h + h / 2), 320);
        kxgui::PixelBuffer lines = gridCanvas.Pixels();
        EXPECT_EQ(lines.CountColor(grid, CRect(60, g.yLine, 259, g.yLine + 1)), 199);
        EXPECT_EQ(lines.CountColor(grid, CRect(60, g.yNoLine, 259, g.yNoLine + 1)), 0);
    }
}

// Nothing selected is the primary selection already: once a key has set the
// focus column, a click on the empty area of a list without items changes
// nothing and tells the parent nothing.
TEST_F(TreeListTest, AClickOnTheEmptyAreaOfAnEmptyListSendsNothing)
{
    Make(TLC_HEADER, 0, {200});
    m_tree.SetFocus();
    Pump();
    Key(VK_DOWN);
    ASSERT_EQ(m_tree.GetFocusColumn(), 0);
    ASSERT_EQ(m_tree.GetSelectedItem(), nullptr);
    g_notices.clear();
    Click(RowPoint(1));
    EXPECT_EQ(Codes(), std::vector<int>{});
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetCaretItem(), nullptr);
}

// A text part of one pixel past the expand button is not empty: the edit box
// shows over it, widened to the column's width as the text does not fit.
TEST_F(TreeListEditTest, AOnePixelTextPartStillShowsTheEditor)
{
    Make(TLC_TREELIST | TLC_BUTTON | TLC_HEADER, 0, {19});
    m_tree.GetColumn(0)->m_nEditor = 1;
    CTreeListItem* item = m_tree.InsertItem("Row", TLIS_CHILDRENKNOWN, TLI_ROOT);
    m_tree.SetFocus();
    Pump();
    CRect row;
    ASSERT_TRUE(m_tree.GetItemRect(item, &row));
    ASSERT_TRUE(m_tree.BeginEdit(item, 0));
    Pump();
    ASSERT_TRUE(EditorShown());
    char cls[32] = "";
    ::GetClassNameA(m_tree.GetEditorWnd()->m_hWnd, cls, sizeof(cls));
    EXPECT_STREQ(cls, "Edit");
    CRect editor;
    m_tree.GetEditorWnd()->GetWindowRect(&editor);
    m_tree.ScreenToClient(&editor);
    EXPECT_EQ(editor, CRect(18, row.top, 37, row.bottom));
    EXPECT_EQ(EditorText(), "Row");
}

} // namespace
