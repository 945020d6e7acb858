// The resizable property sheet on a real sheet of three pages: the sizing
// border and the anchored buttons after the deferred initialisation,
// growing, Ctrl+Tab stopping at both ends, pages shown later landing over
// the first, and the sheet's look before and after growing.
#include "uitoolkit/controls/ExtResizablePropertySheet.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/toolkit/ExtHostingFlagsProbe.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

namespace resizable_property_sheet_test
{

// Dialog template every page in these tests is made from.
const UINT kIdPage = 0x7A20;
// the system sheet's Apply button
const int kIdApply = 0x3021;

// Keeps where its buttons stood before the sheet made itself resizable.
class CProbeSheet : public CExtResizablePropertySheet
{
public:
    // Client rectangles of OK, Cancel and Apply keyed by id, taken before the deferred
    // initialisation moves them.
    std::map<int, CRect> m_buttonsBefore;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The sheet's own condition, so only the arrival that starts the initialisation records,
        // and before the base call moves anything.
        if (message == g_nMsgInitLayout && !IsLayoutInitialized())
            for (int nId : {IDOK, IDCANCEL, kIdApply})
                m_buttonsBefore[nId] = Rect(GetDlgItem(nId));
        return CExtResizablePropertySheet::WindowProc(message, wParam, lParam);
    }
    CRect Rect(CWnd* pWnd) const
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        ScreenToClient(&rc);
        return rc;
    }
    // Exposes m_szInitial, which the sheet uses as its minimum tracking size.
    CSize MinTrack() const { return m_szInitial; }
};

class ResizableSheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The paint manager is installed before the sheet exists, and pages are added before
        // Create so they are built with the sheet.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        for (CExtResizablePropertyPage& page : m_pages)
            m_sheet.AddPage(&page);
        ASSERT_TRUE(m_sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME));
        kxgui::Activate(m_sheet.m_hWnd);
        // Pumping runs the posted initialisation message, so each test starts on an initialised
        // sheet.
        Pump();
    }
    void TearDown() override
    {
        if (m_sheet.m_hWnd != nullptr)
            m_sheet.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    void Pump()
    {
        // Every pumped message goes through the pre-translate chain from the sheet, so its
        // PreTranslateMessage sees Ctrl+Tab as in a dialog loop.
        kxgui::PumpUntilIdle([this](MSG& msg) { return CWnd::WalkPreTranslateTree(m_sheet.m_hWnd, &msg) != FALSE; });
    }
    void Grow(int dx, int dy)
    {
        CRect rc;
        m_sheet.GetWindowRect(&rc);
        // Keeps the position and adds dx and dy to the window size.
        m_sheet.SetWindowPos(nullptr, 0, 0, rc.Width() + dx, rc.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
    }
    void CtrlTab(bool bShift)
    {
        kxgui::InputScript keys;
        keys.KeyDown(VK_CONTROL);
        if (bShift)
            keys.KeyDown(VK_SHIFT);
        keys.Key(VK_TAB);
        if (bShift)
            keys.KeyUp(VK_SHIFT);
        keys.KeyUp(VK_CONTROL).Send();
        Pump();
    }

    // Declared before the sheet so they are destroyed after it, members being destroyed in reverse
    // order.
    CExtResizablePropertyPage m_pages[3] = {CExtResizablePropertyPage(kIdPage), CExtResizablePropertyPage(kIdPage),
                                            CExtResizablePropertyPage(kIdPage)};
    CProbeSheet m_sheet;
};

TEST_F(ResizableSheets, AfterItsInitialisationTheSheetIsResizable)
{
    ASSERT_TRUE(m_sheet.IsLayoutInitialized());
    EXPECT_NE(m_sheet.GetStyle() & WS_THICKFRAME, 0u);
    ASSERT_EQ(m_sheet.m_buttonsBefore.size(), 3u);
    for (const auto& before : m_sheet.m_buttonsBefore)
    {
        CWnd* pButton = m_sheet.GetDlgItem(before.first);
        // moved 10 pixels left, the same size
        CRect rcExpected = before.second;
        rcExpected.OffsetRect(-10, 0);
        EXPECT_EQ(m_sheet.Rect(pButton), rcExpected) << before.first;
        // The sheet subclassed each standard button as a toolkit button.
        EXPECT_TRUE(CWnd::FromHandlePermanent(pButton->m_hWnd)->IsKindOf(RUNTIME_CLASS(CExtButton)));
    }
}

TEST_F(ResizableSheets, GrowingGrowsTheTabsAndThePageAlike)
{
    CWnd* pTab = m_sheet.GetTabControl();
    const CRect rcTab = m_sheet.Rect(pTab);
    const CRect rcPage = m_sheet.Rect(m_sheet.GetActivePage());
    const CRect rcOk = m_sheet.Rect(m_sheet.GetDlgItem(IDOK));
    // The screenshots are saved for inspection; nothing here compares them.
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_sheet.m_hWnd, false), "resizable_sheet_before.png");
    Grow(50, 40);
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_sheet.m_hWnd, false), "resizable_sheet_grown.png");
    const CRect rcTabAfter = m_sheet.Rect(pTab);
    const CRect rcPageAfter = m_sheet.Rect(m_sheet.GetActivePage());
    EXPECT_EQ(rcTabAfter.TopLeft(), rcTab.TopLeft());
    // Tabs and page, anchored at both corners, grow by exactly 50 by 40; OK keeps its size and
    // moves by the same amount.
    EXPECT_EQ(rcTabAfter.Size(), rcTab.Size() + CSize(50, 40));
    EXPECT_EQ(rcPageAfter.TopLeft(), rcPage.TopLeft());
    EXPECT_EQ(rcPageAfter.Size(), rcPage.Size() + CSize(50, 40));
    CRect rcOkExpected = rcOk;
    rcOkExpected.OffsetRect(50, 40);
    EXPECT_EQ(m_sheet.Rect(m_sheet.GetDlgItem(IDOK)), rcOkExpected);
    // and it never gets smaller than it started
    CRect rcWindow;
    // A request for 50 by 50 is clamped up to the size the sheet had on arrival.
    m_sheet.SetWindowPos(nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    m_sheet.GetWindowRect(&rcWindow);
    EXPECT_EQ(rcWindow.Size(), m_sheet.MinTrack());
}

TEST_F(ResizableSheets, CtrlTabStopsAtBothEndsAndPagesLandOverTheFirst)
{
    // grown first, so pages made later must follow the first one's place
    Grow(50, 40);
    const CRect rcFirst = m_sheet.Rect(m_sheet.GetActivePage());
    // The focus goes inside the page so the Tab key passes the sheet's focus check.
    m_sheet.GetActivePage()->GetDlgItem(0x7A21)->SetFocus();
    // The third press is on the last page and leaves the index at 2.
    for (int nExpected : {1, 2, 2})
    {
        CtrlTab(false);
        EXPECT_EQ(m_sheet.GetActiveIndex(), nExpected);
        // Each newly shown page lies exactly over the first page's grown rectangle.
        EXPECT_EQ(m_sheet.Rect(m_sheet.GetActivePage()), rcFirst) << nExpected;
        // the keyboard stays in the sheet for the next switch
        EXPECT_EQ(::GetFocus(), m_sheet.GetTabControl()->m_hWnd);
    }
    // Backwards, the third press is on index 0 and stays there.
    for (int nExpected : {1, 0, 0})
    {
        CtrlTab(true);
        EXPECT_EQ(m_sheet.GetActiveIndex(), nExpected);
    }
}

TEST(ResizableSheetOnALaterPage, TheFirstPageShownFillsTheTabsAndGrowsWithThem)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtResizablePropertyPage pages[3] = {CExtResizablePropertyPage(kIdPage), CExtResizablePropertyPage(kIdPage),
                                          CExtResizablePropertyPage(kIdPage)};
    CProbeSheet sheet;
    for (CExtResizablePropertyPage& page : pages)
        sheet.AddPage(&page);
    // Starting on index 1 means the page shown first is initialised while the active index is not
    // 0, so it is anchored from its WM_INITDIALOG.
    sheet.m_psh.nStartPage = 1;
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME));
    kxgui::Activate(sheet.m_hWnd);
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(sheet.IsLayoutInitialized());
    ASSERT_EQ(sheet.GetActiveIndex(), 1);
    const CRect rcTab = sheet.Rect(sheet.GetTabControl());
    const CRect rcPage = sheet.Rect(sheet.GetActivePage());
    CRect rcWindow;
    sheet.GetWindowRect(&rcWindow);
    sheet.SetWindowPos(nullptr, 0, 0, rcWindow.Width() + 50, rcWindow.Height() + 40, SWP_NOMOVE | SWP_NOZORDER);
    kxgui::PumpUntilIdle();
    const CRect rcTabAfter = sheet.Rect(sheet.GetTabControl());
    const CRect rcPageAfter = sheet.Rect(sheet.GetActivePage());
    EXPECT_EQ(rcTabAfter.Size(), rcTab.Size() + CSize(50, 40));
    EXPECT_EQ(rcPageAfter.TopLeft(), rcPage.TopLeft());
    EXPECT_EQ(rcPageAfter.Size(), rcPage.Size() + CSize(50, 40));
    // the first page, shown later, lands over it
    sheet.SetActivePage(0);
    kxgui::PumpUntilIdle();
    // Page 0's window is made only now, and it lands on page 1's grown rectangle.
    EXPECT_EQ(sheet.Rect(sheet.GetActivePage()), rcPageAfter);
    sheet.DestroyWindow();
    kxgui::PumpUntilIdle();
    g_PaintManager.InstallPaintManager(nullptr);
}

// Records the commands the application is asked about; it handles 0x8123.
class CCommandApp : public CWinApp
{
public:
    // The sheet reaches this object through AfxGetThread when it sends a command up.
    CCommandApp() : CWinApp("Kestrelux") {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID >= 0x7000 && nID < 0xF000)
            m_asked.push_back(nID);
        return nID == 0x8123 ? TRUE : CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    std::vector<UINT> m_asked;
};

// Counts its embedded layouts.
class CEmbeddedSheet : public CExtResizablePropertySheet
{
public:
    int m_nEmbeddedLayouts = 0;
    void OnEmbeddedLayout() override { ++m_nEmbeddedLayouts; }
};

TEST(EmbeddedResizableSheet, FollowsItsSizeAndRoutesTheProgramsCommandsToTheApplication)
{
    CCommandApp app;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                              CRect(60, 60, 560, 460), nullptr, 0));
    CExtResizablePropertyPage pages[2] = {CExtResizablePropertyPage(kIdPage), CExtResizablePropertyPage(kIdPage)};
    CEmbeddedSheet sheet;
    for (CExtResizablePropertyPage& page : pages)
        sheet.AddPage(&page);
    // As a child window the sheet takes the embedded branches of InitLayout, OnSize,
    // OnWindowPosChanged and OnCmdMsg.
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(sheet.IsLayoutInitialized());
    // InitLayout called OnEmbeddedLayout during the deferred initialisation.
    EXPECT_GT(sheet.m_nEmbeddedLayouts, 0);

    // the tab control fills the sheet, however the sheet is sized
    for (const CSize& size : {CSize(420, 320), CSize(380, 300)})
    {
        sheet.m_nEmbeddedLayouts = 0;
        sheet.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        kxgui::PumpUntilIdle();
        EXPECT_GT(sheet.m_nEmbeddedLayouts, 0);
        CRect rcTab, rcClient;
        sheet.GetTabControl()->GetWindowRect(&rcTab);
        sheet.ScreenToClient(&rcTab);
        sheet.GetClientRect(&rcClient);
        // The tabs match the full client area, the rectangle OnWindowPosChanged lays out last.
        EXPECT_EQ(rcTab, rcClient) << size.cx;
    }

    app.m_asked.clear(); // making the pages asked whether the program offers help
    // 0x8123 carries the 0x8000 bit and is below 0xF000, so it goes to the application, which
    // handles it.
    EXPECT_TRUE(sheet.OnCmdMsg(0x8123, CN_COMMAND, nullptr, nullptr));
    // Asked, but left unhandled by the application, so the sheet returns FALSE.
    EXPECT_FALSE(sheet.OnCmdMsg(0x8124, CN_UPDATE_COMMAND_UI, nullptr, nullptr));
    EXPECT_FALSE(sheet.OnCmdMsg(0x7123, CN_COMMAND, nullptr, nullptr));       // not one of the program's commands
    EXPECT_FALSE(sheet.OnCmdMsg(0x8125, BN_DOUBLECLICKED, nullptr, nullptr)); // a control notification
    // Only the two requests in the program's range reached the application, in the order sent.
    EXPECT_EQ(app.m_asked, (std::vector<UINT>{0x8123, 0x8124}));
    host.DestroyWindow();
    kxgui::PumpUntilIdle();
    g_PaintManager.InstallPaintManager(nullptr);
}

TEST(ResizablePageHostingBars, ADerivedPageReadsTheWindowsLifeAndTheRefreshInProgress)
{
    CWinApp app("Kestrelux");
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtHostingFlagsProbe<CExtResizablePropertyPage> page(kIdPage);
    CExtResizablePropertySheet sheet;
    sheet.AddPage(&page);
    // Before Create the page has no window, so neither flag is set.
    EXPECT_FALSE(page.WindowAlive());
    EXPECT_FALSE(page.InIdleUpdate());
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME));
    kxgui::PumpUntilIdle();
    ASSERT_NE(page.m_hWnd, nullptr);
    // The window's attachment set the alive flag.
    EXPECT_TRUE(page.WindowAlive());
    EXPECT_EQ(ExtRefreshFlagsSeenByAHostedBar(app, page), std::vector<bool>{true});
    EXPECT_FALSE(page.InIdleUpdate());
    sheet.DestroyWindow();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(page.m_aliveInOnDestroy, std::vector<bool>{false});
    EXPECT_FALSE(page.WindowAlive());
    g_PaintManager.InstallPaintManager(nullptr);
}

// A page made with new that deletes itself with its window. Its storage goes
// back to the system at once, so that a read of the object after its window
// went faults rather than reading what the heap left there.
class CSelfDeletingPage : public CExtResizablePropertyPage
{
public:
    CSelfDeletingPage() : CExtResizablePropertyPage(kIdPage) {}
    static void* operator new(size_t nSize)
    {
        void* p = ::VirtualAlloc(nullptr, nSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (p == nullptr)
            throw std::bad_alloc();
        // The region is recorded so NoteFault can tell reads of this object from any other access
        // violation.
        s_pStorage = static_cast<BYTE*>(p);
        s_nStorage = nSize;
        return p;
    }
    static void operator delete(void* p) { ::VirtualFree(p, 0, MEM_RELEASE); }
    // Faults the system met on the freed storage: a window procedure's fault
    // may be swallowed where the system called it, so the handler notes each
    // one as it is raised.
    static LONG CALLBACK NoteFault(EXCEPTION_POINTERS* pInfo)
    {
        const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
        if (pRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && pRecord->NumberParameters >= 2)
        {
            // For an access violation the second parameter holds the address that was accessed.
            const BYTE* pAt = reinterpret_cast<const BYTE*>(pRecord->ExceptionInformation[1]);
            if (pAt >= s_pStorage && pAt < s_pStorage + s_nStorage)
                ++s_nFaults;
        }
        // The handler only counts; the fault goes on to whatever handling would have run without
        // it.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static BYTE* s_pStorage;
    static size_t s_nStorage;
    static int s_nFaults;
    static int s_nDeleted;

protected:
    void PostNcDestroy() override
    {
        CExtResizablePropertyPage::PostNcDestroy();
        // Counted before the delete, after which nothing of the object may be touched.
        ++s_nDeleted;
        delete this;
    }
};

BYTE* CSelfDeletingPage::s_pStorage = nullptr;
size_t CSelfDeletingPage::s_nStorage = 0;
int CSelfDeletingPage::s_nFaults = 0;
int CSelfDeletingPage::s_nDeleted = 0;

TEST(ResizablePageDeletingItself, ThePageIsNotReadAfterTheMessageThatDeletedIt)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtResizablePropertyPage first(kIdPage);
    CSelfDeletingPage* pSecond = new CSelfDeletingPage;
    CExtResizablePropertySheet sheet;
    sheet.AddPage(&first);
    sheet.AddPage(pSecond);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME));
    kxgui::PumpUntilIdle();
    // Switching to page 1 and back makes its window and leaves it hidden behind page 0.
    ASSERT_TRUE(sheet.SetActivePage(1));
    ASSERT_TRUE(sheet.SetActivePage(0));
    kxgui::PumpUntilIdle();
    const HWND hSecond = pSecond->m_hWnd;
    ASSERT_TRUE(::IsWindow(hSecond));
    // the system destroys the page's window, and the page deletes itself
    void* pHandler = ::AddVectoredExceptionHandler(1, &CSelfDeletingPage::NoteFault);
    ASSERT_NE(pHandler, nullptr);
    // Removing the page destroys its window, and the page deletes itself in PostNcDestroy while
    // ProcessInSheet is still handling that message, which then works only from its saved handle.
    sheet.RemovePage(1);
    ::RemoveVectoredExceptionHandler(pHandler);
    EXPECT_FALSE(::IsWindow(hSecond));
    EXPECT_EQ(CSelfDeletingPage::s_nDeleted, 1);
    EXPECT_EQ(CSelfDeletingPage::s_nFaults, 0) << "the page was read after it deleted itself";
    // One page is left in the sheet.
    EXPECT_EQ(sheet.GetPageCount(), 1);
    sheet.DestroyWindow();
    kxgui::PumpUntilIdle();
    g_PaintManager.InstallPaintManager(nullptr);
}

} // namespace
