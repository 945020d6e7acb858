// The tab window in a frame that places it on each side in turn: placement,
// painting in every theme, the theme and system notices, and real mouse
// input on items and part buttons (scrolling, dragging, hover selection,
// tips).
#include "uitoolkit/bars/ExtTabWnd.h"

#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtCapturingSink.h"
#include "tests/support/toolkit/ExtTestPump.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tab_wnd_test
{

using T = CExtTabCore;

// Records what the mouse handling decided and exposes the client rectangles.
class CTestTabWnd : public CExtTabWnd
{
public:
    // Each entry is a delta passed with bSmooth false, in call order. While a part button is held,
    // every timer tick shows up here as one entry, so the held-button tests expect runs such as
    // {-10, -10, -5}. Smooth requests pass through without being recorded.
    std::vector<int> m_arrScrollSteps;  // immediate scroll deltas
    // The input script's Until predicate runs off the UI thread and polls this counter instead of
    // the vector that the UI thread is appending to.
    std::atomic<int> m_nScrollSteps{0}; // their count, for the input thread
    // One entry per press only; releases are not recorded, so one click adds exactly one result.
    std::vector<bool> m_arrButtonResults;
    // Counts TrackItemDrag calls, including ones whose loop never started.
    int m_nDragLoops = 0;
    // Counts OnItemMoved notices, one for each reorder a drag commits.
    int m_nMoves = 0;

    // Client coordinates with the strip's current scroll offset applied, so the point can be fed
    // straight to synthetic mouse input aimed at the strip's window.
    CRect ItemRect(int nIndex) const { return ItemClientRect(GetItem(nIndex)); }
    CPoint ItemCentre(int nIndex) const { return ItemRect(nIndex).CenterPoint(); }
    // GetPartButtonRect is converted to CRect before taking the centre, which serves as the click
    // point for a part button.
    CPoint PartCentre(int nPart) const { return CRect(GetPartButtonRect(nPart)).CenterPoint(); }

    // Records the delta first and then defers to the base, so scrolling still happens and the
    // recorded order matches the order the steps were applied.
    void ScrollBy(int nDelta, bool bSmooth) override
    {
        if (!bSmooth)
        {
            m_arrScrollSteps.push_back(nDelta);
            ++m_nScrollSteps;
        }
        CExtTabWnd::ScrollBy(nDelta, bSmooth);
    }
    // The base decides; the result is stored after the call so that it reflects that decision. The
    // right-press test expects false for a right press and true for a left one.
    bool OnMouseButton(POINT pt, bool bPressed, int nButton, UINT nFlags) override
    {
        const bool bResult = CExtTabWnd::OnMouseButton(pt, bPressed, nButton, nFlags);
        if (bPressed)
            m_arrButtonResults.push_back(bResult);
        return bResult;
    }
    // Posted when the drag loop starts, for the loop to dispatch.
    UINT m_nPostInDragLoop = 0;
    // The message is posted, not sent, so it waits in the queue until the base's drag loop
    // dispatches it. That lets a test close or delete the strip from inside the loop.
    bool TrackItemDrag(int nIndex) override
    {
        ++m_nDragLoops;
        if (m_nPostInDragLoop != 0)
            PostMessage(m_nPostInDragLoop);
        return CExtTabWnd::TrackItemDrag(nIndex);
    }
    // Exposes the protected loop flag so that tests can check it is cleared once the loop has
    // ended, even when the window went away inside it.
    bool IsInDragLoop() const { return m_bDragLoop; }
    void OnItemMoved(int, int) override { ++m_nMoves; }

    // A strip whose selected items are bold whatever its style says.
    bool m_bSelectedAlwaysBold = false;
    // Returns the stock bold font for selected items when the flag is set, whatever the tab style
    // says. Otherwise it falls back to the base's choice. Measurement goes through here, which the
    // font test relies on.
    CFont* GetTabFont(bool bSelected, int nOrientation) override
    {
        if (m_bSelectedAlwaysBold && bSelected)
            return &g_PaintManager->FontBold;
        return CExtTabWnd::GetTabFont(bSelected, nOrientation);
    }

    // What the before notice of a removal found: the selection, the visible
    // count and the texts of the items going.
    struct RemovalNotice
    {
        // Captured at the before notice. With six items, selection 3 and a removal of items 2..3,
        // the test expects -1 and 4.
        int nSel, nVisible;
        std::vector<std::string> texts;
    };
    std::vector<RemovalNotice> m_arrRemovals;
    // Only the before notice is recorded: it reads items nIndex..nIndex+nCount-1 through GetItem,
    // so those items must still exist at that point. The after notice goes straight to the base.
    void OnItemsRemoved(int nIndex, int nCount, bool bBefore) override
    {
        if (bBefore)
        {
            RemovalNotice notice{GetSelectedIndex(), GetVisibleItemCount(), {}};
            for (int i = nIndex; i < nIndex + nCount; ++i)
                notice.texts.push_back(LPCTSTR(GetItem(i)->GetText()));
            m_arrRemovals.push_back(notice);
        }
        CExtTabWnd::OnItemsRemoved(nIndex, nCount, bBefore);
    }

    // The entries of the tab-list menu as it is about to show; then the
    // keys of m_arrMenuKeys are typed into it from inside the menu's own
    // loop once it takes keys, one per timer tick (a tick comes only once
    // the key before was handled), each a second later on the menu's clock
    // so that its key-repeat filter lets every one through.
    struct MenuEntry
    {
        // The command id that choosing the entry sends; the tab-list tests expect
        // TabListFirstCommand plus the item's index.
        UINT nCmd;
        // A separator is stored as "-", so the tests can place it among the item texts.
        std::string sText;
        bool bEnabled, bChecked;
    };
    // Filled once per prepared menu; the tests wait for it to become non-empty.
    std::vector<MenuEntry> m_arrMenu;
    // By default a single Escape closes the menu without a choice, so the selection stays as it
    // was; the choosing test replaces this before clicking.
    std::vector<WORD> m_arrMenuKeys{VK_ESCAPE};
    // Owned by the strip so the steps outlive the prepare message and run inside the menu's modal
    // loop. A new menu replaces them.
    std::unique_ptr<kxgui::LoopSteps> m_menuKeys;
    // Catches the menu-prepare message sent to the strip, snapshots the entries and schedules the
    // keys. It always forwards afterwards, so the menu is still built normally.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CExtPopupMenuWnd::g_nMsgPrepareMenu)
        {
            // lParam carries the popup being prepared; it is only read here.
            const auto* pPopup = reinterpret_cast<const CExtPopupMenuWnd*>(lParam);
            for (int i = 0; i < pPopup->ItemGetCount(); ++i)
            {
                const auto& mi = pPopup->GetItemAt(i);
                m_arrMenu.push_back({mi.GetCmdID(), mi.IsSeparator() ? "-" : std::string(mi.m_sItemText),
                                     mi.IsEnabled(), mi.IsChecked()});
            }
            // The callable handed to LoopSteps closes the whole popup tree, which gives the steps
            // a way to end the menu's modal loop from outside.
            m_menuKeys = std::make_unique<kxgui::LoopSteps>([] { CloseActivePopupTree(); });
            // One step per key, each gated on the menu taking keys. The key is captured by value,
            // so later changes to m_arrMenuKeys do not affect steps already scheduled.
            for (size_t i = 0; i < m_arrMenuKeys.size(); ++i)
                m_menuKeys->When("the tab-list menu taking key " + std::to_string(i + 1), kxtest::IsMenuTakingKeys,
                                 [vk = m_arrMenuKeys[i]]
                                 {
                                     // This advance reaches the menu only when the test has
                                     // installed FakeClock as the hook clock, as the choosing test
                                     // does; the Escape-only default does not need it.
                                     kxtest::FakeClockNow() += 1000;
                                     kxgui::InputScript().Key(vk).Send();
                                 });
            // The same condition the tests wait on after clicking the tab-list button, so the
            // steps and the test agree on when the menu is gone.
            m_menuKeys->EndsWhen("the keys to close the tab-list menu", [] { return !IsPopupTrackingActive(); });
        }
        return CExtTabWnd::WindowProc(message, wParam, lParam);
    }
};

// A strip that deletes itself on a message of its own. It lives in a buffer
// of its own, filled with 0xDD when it is deleted: what is written after
// shows there.
class CSelfDeletingTabWnd : public CTestTabWnd
{
public:
    // A private message in the application range, posted by TrackItemDrag in the deletion test.
    static constexpr UINT WM_DELETE_STRIP = WM_APP + 1;
    // Class-level new and delete keep the object in the static buffer, so its memory can still be
    // inspected after deletion.
    static void* operator new(size_t nSize);
    static void operator delete(void* p);
    // Every message except the private one goes to the test strip. After delete this the handler
    // returns at once and touches no member.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_DELETE_STRIP)
            return CTestTabWnd::WindowProc(message, wParam, lParam);
        // The destructor runs first, then operator delete fills the buffer. Any later write by the
        // drag loop through the old object would break the all-0xDD check at the end of the test.
        delete this;
        return 0;
    }
};

// Sized and aligned for exactly one object, so only one CSelfDeletingTabWnd can exist at a time.
alignas(CSelfDeletingTabWnd) unsigned char g_selfDeletingStrip[sizeof(CSelfDeletingTabWnd)];

void* CSelfDeletingTabWnd::operator new(size_t nSize)
{
    // A subclass of a different size would fail here instead of overrunning the buffer.
    EXPECT_EQ(nSize, sizeof(g_selfDeletingStrip));
    return g_selfDeletingStrip;
}

void CSelfDeletingTabWnd::operator delete(void* p)
{
    std::memset(p, 0xDD, sizeof(g_selfDeletingStrip));
}

// MFC's frame deletes itself in PostNcDestroy by default; the frame is a fixture member here, so
// that step is left empty.
class CTabTestFrame : public CFrameWnd
{
protected:
    void PostNcDestroy() override {}
};

// Counts the notices that reach the theme.
class CCountingTheme : public CExtPaintManager
{
public:
    // One counter per theme notice; each override increments its counter before calling the base,
    // so the theme still reacts as usual.
    int m_nSysColor = 0, m_nSetting = 0, m_nDisplay = 0, m_nTheme = 0;
    void OnSysColorChange() override
    {
        ++m_nSysColor;
        CExtPaintManager::OnSysColorChange();
    }
    void OnSettingChange(WPARAM wParam, LPARAM lParam) override
    {
        ++m_nSetting;
        CExtPaintManager::OnSettingChange(wParam, lParam);
    }
    void OnDisplayChange(int nBitsPerPixel, int cx, int cy) override
    {
        ++m_nDisplay;
        CExtPaintManager::OnDisplayChange(nBitsPerPixel, cx, cy);
    }
    void OnThemeChanged(WPARAM wParam, LPARAM lParam) override
    {
        ++m_nTheme;
        CExtPaintManager::OnThemeChanged(wParam, lParam);
    }
};

// Remembers, by item index, whether each painted item was to centre its text.
class CCenteringTheme : public CExtPaintManager
{
public:
    // Keyed by the item index the strip passes, so a later paint of the same index overwrites the
    // earlier entry.
    std::map<LONG, bool> m_centerText;
    // Forwards every argument unchanged after noting bCenterText, so the painted result is the
    // stock theme's.
    void PaintTabItem(CDC& dc, const CRect& rcTabItemsArea, bool bTopOrLeft, bool bHorizontal, bool bSelected,
                      bool bCenterText, bool bGrouped, bool bCenterLoneIcon, bool bBottomUpText, const CRect& rcItem,
                      CSize sizeTextMeasured, int nTextHeight, CFont* pFont, const CString& sText, CExtCmdIcon* pIcon,
                      CExtTabWnd* pTabWnd, LONG nItemIndex, COLORREF clrForceText, COLORREF clrForceTabBk,
                      COLORREF clrForceTabBorderLT, COLORREF clrForceTabBorderRB,
                      COLORREF clrForceTabSeparator) override
    {
        m_centerText[nItemIndex] = bCenterText;
        CExtPaintManager::PaintTabItem(dc, rcTabItemsArea, bTopOrLeft, bHorizontal, bSelected, bCenterText, bGrouped,
                                       bCenterLoneIcon, bBottomUpText, rcItem, sizeTextMeasured, nTextHeight, pFont,
                                       sText, pIcon, pTabWnd, nItemIndex, clrForceText, clrForceTabBk,
                                       clrForceTabBorderLT, clrForceTabBorderRB, clrForceTabSeparator);
    }
};

// Each test gets a shown, activated frame. Strips are its children, laid out through the frame's
// RecalcLayout. TearDown destroys the strips before the frame and installs a null theme
// afterwards.
class ExtTabWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame becomes the application's main window so that the app-level pumping has a main
        // window to work with.
        ASSERT_TRUE(m_frame.Create(nullptr, "Kestrelux tab test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   CRect(20, 20, 660, 420)));
        m_app.m_pMainWnd = &m_frame;
        m_frame.ShowWindow(SW_SHOW);
        // Activated so that synthetic mouse input and captures reach the frame's children.
        kxgui::Activate(m_frame.m_hWnd);
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Parks the cursor far from the frame first, so any hover tracking that holds the mouse
        // capture ends before the windows are destroyed.
        kxgui::MoveMouseTo(CPoint(1200, 1000));
        Pump();
        m_app.m_pMainWnd = nullptr;
        // Only the windows are destroyed here; the objects in m_tabs are freed with the fixture,
        // after their windows are gone.
        for (auto& pTabs : m_tabs)
            pTabs->DestroyWindow();
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
        g_PaintManager.InstallPaintManager(nullptr);
    }

    // Control ids run 101, 102, ... by strip count. The zero rectangle is fine because the frame's
    // layout places the strip.
    CTestTabWnd& AddStrip(DWORD dwTabStyle)
    {
        m_tabs.push_back(std::make_unique<CTestTabWnd>());
        CTestTabWnd& tabs = *m_tabs.back();
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function and
        // this one returns a reference.
        EXPECT_TRUE(tabs.Create(&m_frame, CRect(0, 0, 0, 0), 100 + static_cast<UINT>(m_tabs.size()),
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, dwTabStyle));
        return tabs;
    }
    // Items "Tab 0" ... with lParam 100 + index.
    static void AddItems(CExtTabWnd& tabs, int nCount, const char* pszPrefix = "Tab ")
    {
        // lParam 100 + i lets Order check a reordering by item data, independent of the texts.
        for (int i = 0; i < nCount; ++i)
            tabs.InsertItem((pszPrefix + std::to_string(i)).c_str(), nullptr, true, 0, -1, 100 + i);
    }
    // The frame's RecalcLayout asks its bars, the strips among them, for their places; the pump
    // then lets the resulting size and paint messages run.
    void Layout()
    {
        m_frame.RecalcLayout();
        Pump();
    }
    void Pump() { PumpAppUntilIdle(m_app); }
    bool PumpUntil(const std::function<bool()>& done) { return PumpAppUntil(m_app, done); }
    // The item data in index order, e.g. {100, 102, 101, 103} after item 1 was dragged past item
    // 2.
    static std::vector<LPARAM> Order(const CExtTabWnd& tabs)
    {
        std::vector<LPARAM> order;
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            order.push_back(tabs.GetItemData(i));
        return order;
    }

    CWinApp m_app{"Kestrelux"};
    CTabTestFrame m_frame;
    std::vector<std::unique_ptr<CTestTabWnd>> m_tabs;
};

// Orientations 0 to 3 give, in order, a strip at the top, bottom, left and right of the frame's
// client area, each sized to its items area plus padding.
TEST_F(ExtTabWndTest, FramePlacesTheStripOnEachSide)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 3);
    char szClass[64] = "";
    ::GetClassNameA(tabs.m_hWnd, szClass, sizeof(szClass));
    EXPECT_STREQ(szClass, "Quorbis-TabWindow");
    // Only the class-style bits in the low word are compared.
    EXPECT_EQ(::GetClassLongA(tabs.m_hWnd, GCL_STYLE) & 0xFFFF, DWORD(CS_GLOBALCLASS | CS_DBLCLKS));
    CRect rcFrame;
    m_frame.GetClientRect(&rcFrame);
    for (int nOrientation = 0; nOrientation < 4; ++nOrientation)
    {
        tabs.SetOrientation(nOrientation);
        Layout();
        CRect rcTabs;
        tabs.GetWindowRect(&rcTabs);
        m_frame.ScreenToClient(&rcTabs);
        const CRect rcItems(tabs.GetItemsArea());
        // Padding is 6 on the top and left orientations and 8 on the other two: a 20-pixel items
        // area gives a 26-pixel strip at the top and a 28-pixel strip at the bottom.
        const int nPad = nOrientation == T::OrientationTop || nOrientation == T::OrientationLeft ? 6 : 8;
        // The strip spans the whole frame along its edge and takes the items' cross size plus
        // padding across it, e.g. bottom: from frame bottom - 20 - 8 down to the frame bottom.
        const CRect expected[] = {{0, 0, rcFrame.right, rcItems.Height() + nPad},
                                  {0, rcFrame.bottom - rcItems.Height() - nPad, rcFrame.right, rcFrame.bottom},
                                  {0, 0, rcItems.Width() + nPad, rcFrame.bottom},
                                  {rcFrame.right - rcItems.Width() - nPad, 0, rcFrame.right, rcFrame.bottom}};
        EXPECT_EQ(rcTabs, expected[nOrientation]) << nOrientation;
        // The items area's cross extent is 20 pixels for these texts in every orientation.
        EXPECT_EQ(tabs.IsHorizontal() ? rcItems.Height() : rcItems.Width(), 20) << nOrientation;
        // the rest area lies beside the strip, inside the window
        const CPoint ptRest = CRect(tabs.GetRestArea()).CenterPoint();
        // HitTest takes client points: the rest area's centre reports HitRest, and an item's
        // centre reports that item's index.
        EXPECT_EQ(tabs.HitTest(ptRest), T::HitRest) << nOrientation;
        EXPECT_EQ(tabs.HitTest(tabs.ItemCentre(1)), 1) << nOrientation;
    }
}

// A window of the registered class made with CreateWindowA carries its tab style in the window
// style's low word; subclassing moves it into the tab style and initialises the strip as Create
// would.
TEST_F(ExtTabWndTest, AControlOfTheClassTakesItsTabStyleFromTheWindowStyle)
{
    // a dialog's control of the class: not made through Create
    m_tabs.push_back(std::make_unique<CTestTabWnd>());
    CTestTabWnd& tabs = *m_tabs.back();
    const DWORD dwTabStyle = T::OrientationBottom | T::StyleClose | T::StyleHelp;
    const HWND hWnd = ::CreateWindowA("Quorbis-TabWindow", nullptr, WS_CHILD | WS_VISIBLE | dwTabStyle, 0, 0, 300, 40,
                                      m_frame.m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(tabs.SubclassWindow(hWnd));
    EXPECT_EQ(tabs.GetTabWndStyle(), dwTabStyle);
    // The bits of the tab style are taken out of the window style, so that they are not read as
    // control-specific window bits.
    EXPECT_EQ(tabs.GetStyle() & 0xFFFF, 0u) << "the tab style's bits leave the window style";
    EXPECT_EQ(tabs.GetStyle() & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
    EXPECT_NE(tabs.GetToolTipCtrl().GetSafeHwnd(), nullptr) << "initialised as one made by Create";

    // laid out for a rectangle of the caller's, then left to its own
    AddItems(tabs, 3);
    // Laid out for the caller's 400 by 100 rectangle, the items area ends at 98, two short of the
    // bottom edge, and starts 4 from the left. The strip's own layout stays due afterwards.
    const CRect rcItems = tabs.CalcLayoutForRect(CRect(0, 0, 400, 100));
    EXPECT_EQ(rcItems.bottom, 98) << "the strip along the rectangle's bottom";
    EXPECT_EQ(rcItems.left, 4);
    EXPECT_TRUE(tabs.IsLayoutDirty());
    tabs.RecalcLayout();
    // RecalcLayout goes back to the 300 by 40 client rectangle: bottom 38, again two short of the
    // edge.
    EXPECT_EQ(CRect(tabs.GetItemsArea()).bottom, 38) << "the client rectangle again";
    // a layout that is not due is not run again
    EXPECT_EQ(tabs.CalcLayoutForRect(CRect(0, 0, 400, 100)), CRect(tabs.GetItemsArea()));
    // no room for items beside the part buttons: the window's place on the
    // screen
    tabs.UpdateTabWnd(false);
    CRect rcWindow;
    tabs.GetWindowRect(&rcWindow);
    EXPECT_EQ(tabs.CalcLayoutForRect(CRect(0, 0, 10, 100)), rcWindow);
}

// The window style's low word is all the tab style of such a control: what
// was set on the object before it got its window goes.
TEST_F(ExtTabWndTest, AControlOfTheClassDropsTheTabStyleSetBeforeSubclassing)
{
    m_tabs.push_back(std::make_unique<CTestTabWnd>());
    CTestTabWnd& tabs = *m_tabs.back();
    // Set while the object has no window yet; the subclassing below replaces the whole tab style
    // with the window style's low word.
    tabs.ModifyTabWndStyle(0, T::StyleMultiRow | T::StyleHome);
    const HWND hWnd = ::CreateWindowA("Quorbis-TabWindow", nullptr, WS_CHILD | WS_VISIBLE | T::StyleClose, 0, 0, 300,
                                      40, m_frame.m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(tabs.SubclassWindow(hWnd));
    EXPECT_EQ(tabs.GetTabWndStyle(), DWORD(T::StyleClose));
    EXPECT_FALSE(tabs.IsMultiRow());
    EXPECT_EQ(tabs.GetStyle() & 0xFFFF, 0u);
}

// Each expected width is the text's width in one font plus the same constant. The ASSERT makes
// sure that bold really is wider, so the cases can tell the two fonts apart.
TEST_F(ExtTabWndTest, MeasuringAsksTheStripForTheFontOfTheItemsState)
{
    // two items of the same text, the first selected; no bold-selected style
    const char* pszText = "Wide tab text";
    CClientDC dc(&m_frame);
    const int nNormal = CExtPaintManager::MeasureTextWidth(dc, g_PaintManager->FontNormal, pszText) + 7;
    const int nBold = CExtPaintManager::MeasureTextWidth(dc, g_PaintManager->FontBold, pszText) + 7;
    ASSERT_GT(nBold, nNormal);
    // Stock fonts measure both items in the normal font. The always-bold strip measures only its
    // selected item in bold. With StyleDualFont both items take the bold width.
    const struct
    {
        const char* pszCase;
        bool bAlwaysBold;
        DWORD dwStyle;
        int nSelected, nUnselected;
    } cases[] = {
        {"the stock fonts", false, 0, nNormal, nNormal},
        {"the strip's bold selected font", true, 0, nBold, nNormal},
        {"measured in both fonts", true, T::StyleDualFont, nBold, nBold},
    };
    for (const auto& c : cases)
    {
        CTestTabWnd& tabs = AddStrip(c.dwStyle);
        tabs.m_bSelectedAlwaysBold = c.bAlwaysBold;
        tabs.InsertItem(pszText);
        tabs.InsertItem(pszText);
        // No ensure-visible and no update: only the selection changes before the items are
        // measured.
        tabs.SelectItem(0, false, false);
        EXPECT_EQ(tabs.GetItem(0)->Measure().cx, c.nSelected) << c.pszCase;
        EXPECT_EQ(tabs.GetItem(1)->Measure().cx, c.nUnselected) << c.pszCase;
    }
}

TEST_F(ExtTabWndTest, RemovalNoticeComesWithTheSelectionLetGoAndTheItemsStillThere)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 6);
    tabs.SelectItem(3, false);
    // a range holding the selection, then one before it
    ASSERT_EQ(tabs.DeleteItems(2, 2), 2);
    ASSERT_EQ(tabs.m_arrRemovals.size(), 1u);
    EXPECT_EQ(tabs.m_arrRemovals[0].nSel, -1);
    EXPECT_EQ(tabs.m_arrRemovals[0].nVisible, 4);
    EXPECT_EQ(tabs.m_arrRemovals[0].texts, (std::vector<std::string>{"Tab 2", "Tab 3"}));
    // Items are now 0, 1, 4, 5, so index 3 is "Tab 5". Removing item 0 moves the selection down by
    // one, and the before notice already sees it at 2.
    tabs.SelectItem(3, false);
    ASSERT_EQ(tabs.DeleteItems(0, 1), 1);
    EXPECT_EQ(tabs.m_arrRemovals[1].nSel, 2);
    EXPECT_EQ(tabs.GetSelectedIndex(), 2);
    // the neighbour links follow the order of the items
    EXPECT_EQ(Order(tabs), (std::vector<LPARAM>{101, 104, 105}));
    // At the ends GetItem is asked for indices -1 and the item count, which the test expects to
    // equal the first item's missing previous and the last item's missing next.
    for (int i = 0; i < tabs.GetItemCount(); ++i)
    {
        EXPECT_EQ(tabs.GetItem(i)->GetPrev(), tabs.GetItem(i - 1)) << i;
        EXPECT_EQ(tabs.GetItem(i)->GetNext(), tabs.GetItem(i + 1)) << i;
    }
}

// As the MDI strip does for a new child: the tab added without an update,
// then selected with ensure-visible before any layout ran.
TEST_F(ExtTabWndTest, SelectingATabAddedSinceTheLastLayoutScrollsItIntoView)
{
    // One strip scrolls from the start. The other is grown one item at a time until it scrolls,
    // then given back its last item, so it fits just barely.
    CTestTabWnd& scrolling = AddStrip(0);
    AddItems(scrolling, 40, "Long tab text ");
    // a strip whose items just fit: the new tab makes it scroll
    CTestTabWnd& fitting = AddStrip(0);
    Layout();
    ASSERT_TRUE(scrolling.IsScrollAvailable());
    for (int i = 0; !fitting.IsScrollAvailable(); ++i)
    {
        fitting.InsertItem(("Long tab text " + std::to_string(i)).c_str());
        Layout();
    }
    fitting.DeleteItems(fitting.GetItemCount() - 1);
    Layout();
    ASSERT_FALSE(fitting.IsScrollAvailable());
    // Each strip gets a tab inserted without an update and selected with ensure-visible before any
    // layout. The redraw lays out, and the new last tab must lie inside the items area with the
    // scroll at its maximum.
    for (CTestTabWnd* pTabs : {&scrolling, &fitting})
    {
        const int nNew = pTabs->GetItemCount();
        pTabs->InsertItem("The new tab's long text", nullptr, true, 0, -1, 0, false);
        pTabs->SelectItem(nNew, true, false);
        pTabs->RedrawWindow();
        const CRect rcItems(pTabs->GetItemsArea());
        const CRect rcNew = pTabs->ItemRect(nNew);
        EXPECT_GE(rcNew.left, rcItems.left) << nNew;
        EXPECT_LE(rcNew.right, rcItems.right) << nNew;
        EXPECT_EQ(pTabs->GetScrollPosition(), pTabs->GetScrollMax()) << nNew;
    }
}

TEST_F(ExtTabWndTest, GroupRangeOfAnIndexOutOfRangeIsNone)
{
    CTestTabWnd& tabs = AddStrip(T::StyleGroups);
    AddItems(tabs, 4);
    // Item 2 starts a second group, so the groups are 0..1 and 2..3.
    tabs.GetItem(2)->ModifyStyle(0, T::ItemGroupStart);
    const struct
    {
        int nIndex;
        int nFirst, nLast;
    } cases[] = {{3, 2, 3}, {1, 0, 1}, {4, -1, -1}, {-2, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases)
    {
        // Outputs start at 99 and item 0, so the cases also show that an out-of-range index
        // overwrites them.
        int nFirst = 99, nLast = 99;
        CExtTabWnd::TAB_ITEM_INFO* pFirst = tabs.GetItem(0);
        CExtTabWnd::TAB_ITEM_INFO* pLast = tabs.GetItem(0);
        tabs.GetGroupRange(c.nIndex, nFirst, nLast, &pFirst, &pLast);
        EXPECT_EQ(nFirst, c.nFirst) << c.nIndex;
        EXPECT_EQ(nLast, c.nLast) << c.nIndex;
        EXPECT_EQ(pFirst, tabs.GetItem(c.nFirst)) << c.nIndex;
        EXPECT_EQ(pLast, tabs.GetItem(c.nLast)) << c.nIndex;
    }
}

TEST_F(ExtTabWndTest, PaintsInEveryThemeAndOrientation)
{
    const HICON hIcons[] = {CExtPaintManager::CreateColorSampleIcon(RGB(200, 40, 40)),
                            CExtPaintManager::CreateColorSampleIcon(RGB(40, 160, 40)),
                            CExtPaintManager::CreateColorSampleIcon(RGB(40, 40, 200))};
    const DWORD dwButtons = 0x8 | 0x100 | 0x10 | 0x200 | 0x20000 | 0x40000 | 0x80000 | 0x100000;
    for (bool bGroups : {false, true})
    {
        for (int nOrientation = 0; nOrientation < 4; ++nOrientation)
        {
            // The orientation value sits in the style's low bits next to the part-button bits, and
            // a grouping bit differs between the two passes.
            CTestTabWnd& tabs = AddStrip(static_cast<DWORD>(nOrientation) | dwButtons | (bGroups ? 0x80 : 0x40));
            const char* const kTexts[] = {"Disc", "Titles", "Menus", "Cells", "Audio", "Subpictures"};
            for (int i = 0; i < 6; ++i)
                tabs.InsertItem(kTexts[i], hIcons[i % 3], true,
                                (i % 3 == 0 ? DWORD(T::ItemGroupStart) : 0) | (i == 4 ? DWORD(T::ItemDisabled) : 0));
            tabs.SelectItem(bGroups ? 1 : 2, false);
            tabs.GetItem(3)->ModifyStyle(0, T::ItemActiveInGroup);
        }
        // One layout places all four strips, one per side, before the themes are switched.
        Layout();
        for (int nTheme = 0; nTheme < 4; ++nTheme)
        {
            ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
            m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Pump();
            // a disabled item stays unselectable whatever the theme
            EXPECT_EQ(m_tabs.front()->SelectItem(4, false), m_tabs.front()->GetSelectedIndex());
            // Only a non-empty capture is checked; the saved image is there for inspection.
            const kxgui::PixelBuffer image = kxgui::CaptureScreen(m_frame.m_hWnd);
            ASSERT_FALSE(image.IsEmpty());
            kxgui::SaveArtifact(image, std::string("tabwnd_") + ExtTestThemeName(nTheme) +
                                           (bGroups ? "_groups.png" : "_plain.png"));
        }
        // Both windows and objects are cleared, so the grouped pass starts with an empty frame.
        for (auto& pTabs : m_tabs)
            pTabs->DestroyWindow();
        m_tabs.clear();
    }
    for (HICON hIcon : hIcons)
        ::DestroyIcon(hIcon);
}

// Without the strip's StylePainterFlag only item 1, which carries ItemPainterFlag, is painted
// centred; with it every item is.
TEST_F(ExtTabWndTest, AnItemsPainterFlagCentresItsTextAsTheStripsDoesForAll)
{
    auto* pTheme = new CCenteringTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    const struct
    {
        DWORD dwTabStyle;
        std::map<LONG, bool> centerText;
    } cases[] = {{0, {{0, false}, {1, true}, {2, false}}},
                 {CExtTabWnd::StylePainterFlag, {{0, true}, {1, true}, {2, true}}}};
    for (const auto& c : cases)
    {
        CTestTabWnd& tabs = AddStrip(c.dwTabStyle);
        AddItems(tabs, 3);
        tabs.GetItem(1)->ModifyStyle(0, CExtTabWnd::ItemPainterFlag);
        Layout();
        // Cleared after Layout, so the map holds only what this strip's redraw painted.
        pTheme->m_centerText.clear();
        tabs.RedrawWindow();
        EXPECT_EQ(pTheme->m_centerText, c.centerText) << c.dwTabStyle;
        tabs.DestroyWindow();
    }
}

// Installing another theme leaves the layout as it was (lead margin still 4); only the next paint
// notices the change and lays out again, with a lead margin of 0.
TEST_F(ExtTabWndTest, NoticesAThemeChangeAtTheNextPaint)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 3);
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    Layout();
    tabs.RedrawWindow();
    EXPECT_EQ(tabs.GetItemsArea().left, 4); // the classic theme's lead margin
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerStudio2005));
    EXPECT_EQ(tabs.GetItemsArea().left, 4);
    tabs.RedrawWindow();
    EXPECT_EQ(tabs.GetItemsArea().left, 0);
}

TEST_F(ExtTabWndTest, SystemNoticesReachTheTheme)
{
    CTestTabWnd& tabs = AddStrip(0);
    auto* pTheme = new CCountingTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    // without a status bar or outer dock bars every window of the frame relays
    ASSERT_TRUE(CExtPaintManagerHolder::IsSysNotifyRelayWindow(&tabs));
    // each notice reaches its own handler (which may rebuild through others)
    tabs.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(pTheme->m_nSysColor, 1);
    tabs.SendMessage(WM_SETTINGCHANGE, 0, 0);
    EXPECT_GE(pTheme->m_nSetting, 1);
    tabs.SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
    EXPECT_EQ(pTheme->m_nDisplay, 1);
    tabs.SendMessage(WM_THEMECHANGED);
    EXPECT_EQ(pTheme->m_nTheme, 1);
}

TEST_F(ExtTabWndTest, HeldPreviousScrollsUntilReleaseOrTheEnd)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 40, "Long tab text ");
    Layout();
    ASSERT_TRUE(tabs.IsScrollAvailable());
    const int nMax = tabs.GetScrollMax();
    // Scrolled to the end first, so Previous has room to move back.
    tabs.EnsureVisible(39, true);
    ASSERT_EQ(tabs.GetScrollPosition(), nMax);

    // held: 10 pixels a tick while pressed, nothing after the release
    kxgui::InputScript press;
    // The press starts push tracking and smooth scrolling; each tick records one -10 step.
    press.MoveTo(tabs.m_hWnd, tabs.PartCentre(T::PartPrevious)).ButtonDown().Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.m_arrScrollSteps.size() >= 3; }));
    EXPECT_TRUE(tabs.IsSmoothScrolling());
    kxgui::InputScript release;
    release.ButtonUp().Send();
    ASSERT_TRUE(PumpUntil([&] { return !tabs.IsPushTracking(); }));
    EXPECT_FALSE(tabs.IsSmoothScrolling());
    const size_t nSteps = tabs.m_arrScrollSteps.size();
    Pump();
    EXPECT_EQ(tabs.m_arrScrollSteps.size(), nSteps);
    EXPECT_EQ(tabs.m_arrScrollSteps, std::vector<int>(nSteps, -10));
    // Each recorded step moved the position back 10: after 3 steps from nMax it is nMax - 30.
    EXPECT_EQ(tabs.GetScrollPosition(), nMax - 10 * static_cast<int>(nSteps));

    // held at the start of the run: it stops at the end by itself
    tabs.m_arrScrollSteps.clear();
    // From 25 the held press steps -10, -10 and then only -5, because the last step stops at 0 and
    // the scrolling ends by itself.
    tabs.SetScrollPosition(25);
    tabs.UpdateTabWnd(true);
    // a few pixels off the first press, so that it is no double click
    kxgui::InputScript press2;
    // The class has CS_DBLCLKS, so a second press at the same spot soon after the first could
    // arrive as a double click.
    press2.MoveTo(tabs.m_hWnd, tabs.PartCentre(T::PartPrevious) + CPoint(4, 4)).ButtonDown().Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetScrollPosition() == 0 && !tabs.IsSmoothScrolling(); }));
    EXPECT_EQ(tabs.m_arrScrollSteps, (std::vector<int>{-10, -10, -5}));
    kxgui::InputScript release2;
    release2.ButtonUp().Send();
    Pump();
}

// With StyleScrollByPage one click moves back by exactly the items area's width.
TEST_F(ExtTabWndTest, ClickOnPreviousScrollsOnePageWithPageStyle)
{
    CTestTabWnd& tabs = AddStrip(T::StyleHome | T::StyleEnd | CExtTabWnd::StyleScrollByPage);
    AddItems(tabs, 40, "Long tab text ");
    Layout();
    const int nMax = tabs.GetScrollMax();
    const int nLength = CRect(tabs.GetItemsArea()).Width();
    ASSERT_GT(nMax, nLength);
    tabs.EnsureVisible(39, true);
    kxgui::Click(tabs.m_hWnd, tabs.PartCentre(T::PartPrevious));
    ASSERT_TRUE(PumpUntil([&] { return !tabs.m_arrScrollSteps.empty() && !tabs.IsSmoothScrolling(); }));
    // The result also shows the page step is not clipped here, since nMax is larger than the page.
    EXPECT_EQ(tabs.GetScrollPosition(), nMax - nLength);

    // End scrolls back to the last item, Home to the first
    kxgui::Click(tabs.m_hWnd, tabs.PartCentre(T::PartEnd));
    Pump();
    EXPECT_EQ(tabs.GetScrollPosition(), nMax);
    kxgui::Click(tabs.m_hWnd, tabs.PartCentre(T::PartHome));
    Pump();
    EXPECT_EQ(tabs.GetScrollPosition(), 0);
}

TEST_F(ExtTabWndTest, DisabledHomeIgnoresThePress)
{
    CTestTabWnd& tabs = AddStrip(T::StyleHome | T::StyleEnd);
    AddItems(tabs, 40, "Long tab text ");
    Layout();
    ASSERT_EQ(tabs.GetScrollPosition(), 0);
    // At position 0 the strip's style lacks StyleHomeEnabled, so Home is disabled.
    ASSERT_FALSE(tabs.GetTabWndStyle() & T::StyleHomeEnabled);
    kxgui::InputScript press;
    press.MoveTo(tabs.m_hWnd, tabs.PartCentre(T::PartHome)).ButtonDown().Send();
    Pump();
    EXPECT_FALSE(tabs.IsPushTracking());
    EXPECT_TRUE(tabs.m_arrScrollSteps.empty());
    // only hovering holds the mouse, and lets it go when the mouse leaves
    EXPECT_EQ(tabs.GetHoverCode(), T::HitHome);
    kxgui::InputScript release;
    // Moving away after the release ends the hover, which drops the mouse capture.
    release.ButtonUp().MoveTo(m_frame.m_hWnd, CPoint(300, 300)).Send();
    Pump();
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(tabs.GetScrollPosition(), 0);
}

// A right press selects item 3 but reports false, leaving the message to the default handling; a
// left click reports true.
TEST_F(ExtTabWndTest, RightPressSelectsAndLetsTheDefaultHandlingRun)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 5);
    Layout();
    kxgui::Click(tabs.m_hWnd, tabs.ItemCentre(3), true);
    Pump();
    EXPECT_EQ(tabs.GetSelectedIndex(), 3);
    kxgui::Click(tabs.m_hWnd, tabs.ItemCentre(1));
    Pump();
    EXPECT_EQ(tabs.GetSelectedIndex(), 1);
    EXPECT_EQ(tabs.m_arrButtonResults, (std::vector<bool>{false, true}));
    EXPECT_EQ(::GetCapture(), tabs.m_hWnd); // hovering item 1
}

TEST_F(ExtTabWndTest, AHeldPressKeepsTheMouseWhenHoveringEnds)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 40, "Long tab text ");
    Layout();
    tabs.EnsureVisible(39, true);
    const CPoint ptPrevious = tabs.PartCentre(T::PartPrevious);
    kxgui::InputScript().MoveTo(tabs.m_hWnd, ptPrevious).Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetHoverCode() == T::HitPrevious; }));
    kxgui::InputScript().ButtonDown().Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.IsPushTracking() && tabs.IsSmoothScrolling(); }));
    // Ending the hover while the press is tracked leaves the capture with the strip, because the
    // press still needs it.
    tabs.StopHoverTracking(true);
    EXPECT_EQ(::GetCapture(), tabs.m_hWnd);
    // released outside the strip: the press and its scrolling end all the same
    kxgui::InputScript().MoveTo(m_frame.m_hWnd, CPoint(300, 300)).ButtonUp().Send();
    Pump();
    EXPECT_FALSE(tabs.IsPushTracking());
    EXPECT_FALSE(tabs.IsSmoothScrolling());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// Taking the capture anew, even by the strip itself, ends its hovering and leaves no window
// holding the capture.
TEST_F(ExtTabWndTest, TheStripTakingTheCaptureItHoldsEndsItsHovering)
{
    CTestTabWnd& tabs = AddStrip(0);
    AddItems(tabs, 5);
    Layout();
    kxgui::InputScript().MoveTo(tabs.m_hWnd, tabs.ItemCentre(1)).Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetHoverCode() == 1 && ::GetCapture() == tabs.m_hWnd; }));
    ::SetCapture(tabs.m_hWnd);
    Pump();
    EXPECT_FALSE(tabs.IsHoverTracking());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// A move of 5 pixels after the press stays within DragThreshold, so no drag starts; the press
// alone has already selected item 1.
TEST_F(ExtTabWndTest, DraggingReordersAfterSixPixelsWithoutSwappingBack)
{
    CTestTabWnd& tabs = AddStrip(CExtTabWnd::StyleItemDragging);
    const char* const kTexts[] = {"A", "B", "Much longer tab", "D"};
    for (int i = 0; i < 4; ++i)
        tabs.InsertItem(kTexts[i], nullptr, true, 0, -1, 100 + i);
    Layout();
    const CPoint ptPress = tabs.ItemCentre(1);
    const CRect rcLong = tabs.ItemRect(2);
    kxgui::InputScript start;
    start.MoveTo(tabs.m_hWnd, ptPress).ButtonDown().MoveTo(tabs.m_hWnd, ptPress + CPoint(5, 0)).Send();
    Pump();
    EXPECT_EQ(tabs.m_nDragLoops, 0);
    EXPECT_EQ(tabs.GetSelectedIndex(), 1);

    // into the long neighbour, then back and forth inside its old place
    kxgui::InputScript drag;
    // Moving past 5 pixels starts the loop. Entering the long item at +50 swaps it with "B". The
    // moves back to +10 and +40 fall inside the rectangle of the last swap and do not swap back,
    // so exactly one move is reported.
    drag.MoveTo(tabs.m_hWnd, ptPress + CPoint(6, 0))
        .MoveTo(tabs.m_hWnd, CPoint(rcLong.left + 50, ptPress.y))
        .MoveTo(tabs.m_hWnd, CPoint(rcLong.left + 10, ptPress.y))
        .MoveTo(tabs.m_hWnd, CPoint(rcLong.left + 40, ptPress.y))
        .ButtonUp();
    // Play runs the script while this thread pumps until the loop is over; Wait then joins the
    // script.
    drag.Play();
    ASSERT_TRUE(PumpUntil([&] { return tabs.m_nDragLoops == 1 && !tabs.IsPushTracking(); }));
    drag.Wait();
    Pump();
    EXPECT_EQ(tabs.m_nMoves, 1);
    EXPECT_EQ(Order(tabs), (std::vector<LPARAM>{100, 102, 101, 103}));
    EXPECT_EQ(tabs.GetSelectedIndex(), 2);
    EXPECT_STREQ(tabs.GetItem(2)->GetText(), "B");

    // no dragging in group mode
    tabs.ModifyTabWndStyle(0, T::StyleGroups, true);
    EXPECT_FALSE(tabs.CanDragItem(1));
}

TEST_F(ExtTabWndTest, DraggingOntoTheStripsFarEdgeScrollsTowardsTheEnd)
{
    CTestTabWnd& tabs = AddStrip(CExtTabWnd::StyleItemDragging);
    AddItems(tabs, 40, "Long tab text ");
    Layout();
    ASSERT_TRUE(tabs.IsScrollAvailable());
    ASSERT_EQ(tabs.GetScrollPosition(), 0);
    CRect rcClient, rcWindow;
    tabs.GetClientRect(&rcClient);
    tabs.GetWindowRect(&rcWindow);
    // The strip has no border, so the client and window widths match; that puts rcClient.right
    // just outside the window.
    ASSERT_EQ(rcClient.Width(), rcWindow.Width());
    // the first pixel past the window's right edge
    const CPoint ptPress = tabs.ItemCentre(0);
    kxgui::InputScript drag;
    drag.MoveTo(tabs.m_hWnd, ptPress)
        .ButtonDown()
        .MoveTo(tabs.m_hWnd, ptPress + CPoint(6, 0))
        .MoveTo(tabs.m_hWnd, CPoint(rcClient.right, ptPress.y))
        .Until([&] { return tabs.m_nScrollSteps >= 2; }, "the drag scrolling past the far edge")
        .ButtonUp();
    drag.Play();
    ASSERT_TRUE(PumpUntil([&] { return tabs.m_nDragLoops == 1 && !tabs.IsPushTracking(); }));
    drag.Wait();
    Pump();
    ASSERT_GE(tabs.m_arrScrollSteps.size(), 2u);
    // The first step past the far edge is +10, one SmoothScrollStep towards the end.
    EXPECT_EQ(tabs.m_arrScrollSteps[0], 10);
    EXPECT_GT(tabs.GetScrollPosition(), 0);
    EXPECT_FALSE(tabs.IsSmoothScrolling()) << "the release ends the scroll";
}

TEST_F(ExtTabWndTest, TheDragLoopEndsWithTheWindowAndLeavesADeletedStripAlone)
{
    // the window closed in the loop: the strip may be created again
    CTestTabWnd& tabs = AddStrip(CExtTabWnd::StyleItemDragging);
    // WM_CLOSE is posted as the loop starts and dispatched by the loop, so the window is destroyed
    // while the loop still runs.
    tabs.m_nPostInDragLoop = WM_CLOSE;
    AddItems(tabs, 4);
    Layout();
    const HWND hWnd = tabs.m_hWnd;
    kxgui::InputScript()
        .MoveTo(hWnd, tabs.ItemCentre(1))
        .ButtonDown()
        .MoveTo(hWnd, tabs.ItemCentre(1) + CPoint(6, 0))
        .ButtonUp()
        .Send();
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hWnd); })) << "the strip closed in its drag loop";
    EXPECT_EQ(tabs.m_nDragLoops, 1);
    EXPECT_FALSE(tabs.IsInDragLoop());

    // the strip deleted in the loop: nothing is written after
    auto* pStrip = new CSelfDeletingTabWnd;
    ASSERT_TRUE(pStrip->Create(&m_frame, CRect(0, 0, 0, 0), 99, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                               CExtTabWnd::StyleItemDragging));
    pStrip->m_nPostInDragLoop = CSelfDeletingTabWnd::WM_DELETE_STRIP;
    AddItems(*pStrip, 4);
    Layout();
    const HWND hWndDeleted = pStrip->m_hWnd;
    const CPoint ptPress = pStrip->ItemCentre(1);
    kxgui::InputScript()
        .MoveTo(hWndDeleted, ptPress)
        .ButtonDown()
        .MoveTo(hWndDeleted, ptPress + CPoint(6, 0))
        .ButtonUp()
        .Send();
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hWndDeleted); })) << "the strip deleted in its drag loop";
    Pump();
    // Every byte still holding the fill pattern shows that nothing wrote to the object after it
    // was deleted.
    EXPECT_TRUE(std::all_of(std::begin(g_selfDeletingStrip), std::end(g_selfDeletingStrip),
                            [](unsigned char c) { return c == 0xDD; }));
}

// A strip whose drag check hands the mouse to another window, ending the
// press it was asked about; it notes the item a drag is then asked for.
class CCaptureGivingTabWnd : public CTestTabWnd
{
public:
    HWND m_hWndTakingCapture = nullptr;
    std::vector<int> m_arrDragIndices;
    // The base's answer is kept, but the capture moves to another window first, which ends the
    // press that is being asked about.
    bool CanDragItem(int nIndex) override
    {
        const bool bCanDrag = CTestTabWnd::CanDragItem(nIndex);
        ::SetCapture(m_hWndTakingCapture);
        return bCanDrag;
    }
    // Notes the index and returns false without running any loop.
    bool TrackItemDrag(int nIndex) override
    {
        m_arrDragIndices.push_back(nIndex);
        return false;
    }
};

// Pressing item 2 and moving 10 pixels: the drag is still asked for item 2, even though the check
// ended the press.
TEST_F(ExtTabWndTest, TheDragGoesToTheItemPressedThoughTheCheckEndedThePress)
{
    CTestTabWnd& other = AddStrip(0);
    m_tabs.push_back(std::make_unique<CCaptureGivingTabWnd>());
    auto& tabs = static_cast<CCaptureGivingTabWnd&>(*m_tabs.back());
    ASSERT_TRUE(tabs.Create(&m_frame, CRect(0, 0, 0, 0), 150, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            CExtTabWnd::StyleItemDragging));
    tabs.m_hWndTakingCapture = other.m_hWnd;
    AddItems(tabs, 5);
    Layout();
    const CPoint ptPress = tabs.ItemCentre(2);
    kxgui::InputScript()
        .MoveTo(tabs.m_hWnd, ptPress)
        .ButtonDown()
        .MoveTo(tabs.m_hWnd, ptPress + CPoint(10, 0))
        .ButtonUp()
        .Send();
    ASSERT_TRUE(PumpUntil([&] { return !tabs.m_arrDragIndices.empty() && !tabs.IsPushTracking(); }))
        << "the strip asked to drag";
    Pump();
    ::ReleaseCapture();
    EXPECT_EQ(tabs.m_arrDragIndices, std::vector<int>{2});
}

TEST_F(ExtTabWndTest, HoverSelectsOnlyWhileTheCursorStays)
{
    CTestTabWnd& tabs = AddStrip(CExtTabWnd::StyleHoverSelect);
    AddItems(tabs, 6);
    Layout();
    // MoveMouseTo takes screen coordinates, hence the conversion of the item's client centre.
    kxgui::MoveMouseTo(
        [&]
        {
            CPoint pt = tabs.ItemCentre(2);
            tabs.ClientToScreen(&pt);
            return pt;
        }());
    // The selection follows once the cursor has rested on item 2 for the hover-select delay.
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetSelectedIndex() == 2; }));

    // pending on item 4, then the cursor leaves before the timer
    kxgui::InputScript toItem;
    toItem.MoveTo(tabs.m_hWnd, tabs.ItemCentre(4)).Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetHoverSelectIndex() == 4; }));
    kxgui::InputScript away;
    away.MoveTo(m_frame.m_hWnd, CPoint(300, 300)).Send();
    // Leaving before the timer fires clears the pending index, and the selection stays on item 2.
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetHoverSelectIndex() == -1; }));
    EXPECT_EQ(tabs.GetSelectedIndex(), 2);
}

// The text of the window's tool, empty when it has none.
std::string ToolText(CExtTabWnd& tabs)
{
    // The size constant is for the V2 structure; uId 1 names the strip's tool. A failed query
    // returns an empty string.
    TOOLINFOA ti = {};
    char szText[256] = "";
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = tabs.m_hWnd;
    ti.uId = 1;
    ti.lpszText = szText;
    if (!tabs.GetToolTipCtrl().SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti)))
        return std::string();
    return szText;
}

// The tips go through the shared tip window that the bars use, as the
// themed rectangle tip below the item or part button; the tooltip control
// gets no tool.
TEST_F(ExtTabWndTest, TipsShowClippedTextsAndNoneForCloseAndTabList)
{
    // The popup tracker's single tip window, shared with the bars; it is read directly to see what
    // is shown.
    CExtPopupMenuTipWnd& tip = CExtPopupMenuTracker::Instance().GetTipWnd();
    // What the tip shows after a move to a point of the strip: its text
    // (empty when hidden) and the screen rectangle it is shown for.
    const auto tipAfterMoveTo = [this, &tip](CTestTabWnd& tabs, CPoint pt)
    {
        kxgui::InputScript().MoveTo(tabs.m_hWnd, pt).Send();
        Pump();
        EXPECT_EQ(ToolText(tabs), "");
        // a tip shown or about to show (Hide empties its area)
        const bool bShown = tip.GetSafeHwnd() != nullptr && !tip.m_rcExcludeArea.IsRectEmpty();
        if (bShown)
        {
            EXPECT_EQ(tip.GetTipType(), CExtPopupMenuTipWnd::TipTypeRectBelow);
        }
        return std::make_pair(bShown ? std::string(tip.m_sText) : std::string(), CRect(tip.m_rcExcludeArea));
    };
    const auto screenRect = [](CTestTabWnd& tabs, CRect rc)
    {
        tabs.ClientToScreen(&rc);
        return rc;
    };

    // Thirty long texts with fit and equal widths clip the items. "x" is inserted at index 0 and
    // stays unclipped, and item 1 gets its own tip.
    CTestTabWnd& fit = AddStrip(T::StyleFit | T::StyleEqualAlways);
    for (int i = 0; i < 30; ++i)
        fit.InsertItem(("A rather long tab text " + std::to_string(i)).c_str(), nullptr, true, 0, -1, i);
    fit.InsertItem("x", nullptr, true, 0, 0, 99);
    fit.GetItem(1)->m_sTooltip = "Own tip";
    Layout();
    ASSERT_TRUE(fit.IsSomeItemClipped());
    ASSERT_EQ(fit.GetItem(0)->m_nLayoutFlags & T::LayoutClipped, 0);
    // Item 2 holds "A rather long tab text 1" because of the insertion at 0. A clipped item shows
    // its text, while an item with its own tip shows that tip. Either way the area is the item
    // inflated by 4.
    for (int nItem : {2, 1})
    {
        const auto shown = tipAfterMoveTo(fit, fit.ItemCentre(nItem));
        EXPECT_EQ(shown.first, nItem == 2 ? "A rather long tab text 1" : "Own tip");
        CRect rcItem = fit.ItemRect(nItem);
        rcItem.InflateRect(4, 4);
        EXPECT_EQ(shown.second, screenRect(fit, rcItem)) << nItem;
    }
    // not clipped, no tip of its own
    EXPECT_EQ(tipAfterMoveTo(fit, fit.ItemCentre(0)).first, "");

    // Close and the tab list are enabled, so their lack of a tip is not down to being disabled.
    CTestTabWnd& parts = AddStrip(T::StyleHome | T::StyleClose | CExtTabWnd::StyleCloseEnabled | T::StyleTabList |
                                  CExtTabWnd::StyleTabListEnabled);
    AddItems(parts, 3);
    Layout();
    const struct
    {
        int nPart;
        const char* pszTip;
    } cases[] = {{T::PartHome, "Home"}, {T::PartClose, ""}, {T::PartPrevious, "Previous"}, {T::PartTabList, ""}};
    for (const auto& c : cases)
    {
        const auto shown = tipAfterMoveTo(parts, parts.PartCentre(c.nPart));
        EXPECT_EQ(shown.first, c.pszTip) << c.nPart;
        // The rectangle is checked only for parts expected to show a tip, and there it equals the
        // part button's own screen rectangle.
        if (*c.pszTip != 0)
        {
            EXPECT_EQ(shown.second, screenRect(parts, CRect(parts.GetPartButtonRect(c.nPart)))) << c.nPart;
        }
    }
    // The shared tip outlives the strips, so it is hidden for the tests that follow.
    tip.Hide();
}

TEST_F(ExtTabWndTest, TabListMenuListsTheVisibleItems)
{
    // Without animation the menu is ready as soon as it opens; the default is restored right after
    // the menu closes.
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    CTestTabWnd& tabs =
        AddStrip(T::StyleTabList | CExtTabWnd::StyleTabListEnabled | T::StyleGroups | T::StyleGroupsNoCollapse);
    AddItems(tabs, 30, "Long tab text ");
    tabs.GetItem(1)->SetVisible(false);
    tabs.GetItem(2)->ModifyStyle(0, T::ItemDisabled);
    tabs.GetItem(3)->ModifyStyle(0, T::ItemGroupStart);
    Layout();
    // Selecting the last item with ensure-visible scrolls the strip, so the test can check the
    // menu lists items scrolled out of view.
    tabs.SelectItem(29, true, true);
    ASSERT_GT(tabs.GetScrollPosition(), 0);

    kxgui::Click(tabs.m_hWnd, tabs.PartCentre(T::PartTabList));
    ASSERT_TRUE(PumpUntil([&] { return !tabs.m_arrMenu.empty() && !IsPopupTrackingActive(); }));
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    // Thirty entries: 29 visible items, since item 1 is hidden, plus one separator before the
    // group starting at item 3.
    ASSERT_EQ(tabs.m_arrMenu.size(), 30u);
    // Commands start at TabListFirstCommand and add the item's index, so the entry for item 3 is
    // 0xFFFF + 3.
    EXPECT_EQ(tabs.m_arrMenu[0].nCmd, 0xFFFFu);
    EXPECT_EQ(tabs.m_arrMenu[0].sText, "Long tab text 0");
    EXPECT_EQ(tabs.m_arrMenu[1].sText, "Long tab text 2"); // item 1 is hidden
    EXPECT_FALSE(tabs.m_arrMenu[1].bEnabled);
    EXPECT_EQ(tabs.m_arrMenu[2].sText, "-"); // before the second group
    EXPECT_EQ(tabs.m_arrMenu[3].nCmd, 0xFFFFu + 3);
    EXPECT_TRUE(tabs.m_arrMenu[3].bEnabled);
    EXPECT_FALSE(tabs.m_arrMenu[3].bChecked);
    EXPECT_EQ(tabs.m_arrMenu[29].sText, "Long tab text 29");
    EXPECT_TRUE(tabs.m_arrMenu[29].bChecked);
    EXPECT_EQ(tabs.GetSelectedIndex(), 29); // closed without a choice
}

TEST_F(ExtTabWndTest, ChoosingATabListEntrySelectsAndScrollsToIt)
{
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    CTestTabWnd& tabs = AddStrip(T::StyleTabList | CExtTabWnd::StyleTabListEnabled);
    AddItems(tabs, 30, "Long tab text ");
    tabs.GetItem(1)->SetVisible(false);
    Layout();
    tabs.SelectItem(29, true, true);
    const int nScrolledToEnd = tabs.GetScrollPosition();
    ASSERT_GT(nScrolledToEnd, 0);

    // the first Down highlights entry 0, the second entry 1: item 2, since
    // the hidden item 1 is not listed
    tabs.m_arrMenuKeys = {VK_DOWN, VK_DOWN, VK_RETURN};
    // Installed for the menu's clock, so each step's one-second advance gets past the key-repeat
    // filter.
    ExtTestHooks().pfnClock = kxtest::FakeClock;
    kxgui::Click(tabs.m_hWnd, tabs.PartCentre(T::PartTabList));
    ASSERT_TRUE(PumpUntil([&] { return !tabs.m_arrMenu.empty() && !IsPopupTrackingActive(); }));
    ExtTestHooks().pfnClock = nullptr;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
    EXPECT_EQ(tabs.GetSelectedIndex(), 2);
    // The choice may leave the layout only due, so one is run before checking the scroll.
    Layout();
    EXPECT_LE(tabs.GetFirstVisibleIndex(), 2); // scrolled back to it
    EXPECT_LT(tabs.GetScrollPosition(), nScrolledToEnd);
}

// Strips derived to watch the mouse captures asked of them.
class ExtTabWndCaptureTest : public ExtTabWndTest
{
protected:
    // Like AddStrip, but the strip is wrapped in CCapturingSink so that its capture requests can
    // be counted and checked.
    CCapturingSink<CTestTabWnd>& AddCapturingStrip(DWORD dwTabStyle)
    {
        auto pTabs = std::make_unique<CCapturingSink<CTestTabWnd>>();
        CCapturingSink<CTestTabWnd>& tabs = *pTabs;
        m_tabs.push_back(std::move(pTabs));
        EXPECT_TRUE(tabs.Create(&m_frame, CRect(0, 0, 0, 0), 100 + static_cast<UINT>(m_tabs.size()),
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, dwTabStyle));
        return tabs;
    }
};

TEST_F(ExtTabWndCaptureTest, HoveringAsksTheDerivedStripForTheCapture)
{
    CCapturingSink<CTestTabWnd>& tabs = AddCapturingStrip(0);
    AddItems(tabs, 5);
    Layout();
    kxgui::InputScript().MoveTo(tabs.m_hWnd, tabs.ItemCentre(1)).Send();
    ASSERT_TRUE(PumpUntil([&] { return tabs.GetHoverCode() == 1; })) << "the strip hovering item 1";
    EXPECT_EQ(::GetCapture(), tabs.m_hWnd);
    // Hovering made exactly one capture request, for the strip's own window.
    EXPECT_EQ(tabs.m_nCaptures, 1);
    EXPECT_EQ(tabs.m_hWndCaptured, tabs.m_hWnd);
}

TEST_F(ExtTabWndCaptureTest, TheDragLoopAsksTheDerivedStripForTheCapture)
{
    CCapturingSink<CTestTabWnd>& tabs = AddCapturingStrip(CExtTabWnd::StyleItemDragging);
    AddItems(tabs, 4);
    Layout();
    ASSERT_NE(::GetCapture(), tabs.m_hWnd);
    // The release is queued before the loop starts, so the loop finds it, ends and returns true;
    // afterwards the strip no longer holds the capture.
    tabs.PostMessage(WM_LBUTTONUP);
    EXPECT_TRUE(tabs.TrackItemDrag(0));
    EXPECT_FALSE(tabs.IsInDragLoop());
    EXPECT_EQ(tabs.m_nCaptures, 1);
    EXPECT_EQ(tabs.m_hWndCaptured, tabs.m_hWnd);
    EXPECT_NE(::GetCapture(), tabs.m_hWnd);
}

} // namespace
