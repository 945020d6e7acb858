// A frame's whole bar layout stored and restored: through a memory archive,
// the registry under a private test key and a layout file; damaged layouts
// that must neither crash nor hang nor apply on trust; the serializing
// state the bars see; and the placement saved while minimised.
#include "Shared/platform/PlatformTime.h"
#include "Shared/source/RegistryKey.h"
#include "framework/core/CArchive.h"
#include "framework/core/CException.h"
#include "framework/core/CFile.h"
#include "framework/core/CMemFile.h"
#include "framework/core/DockState.h"
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/ScratchFolder.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/core/ExtRegistryArchiver.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frame_state_test
{

using Site = CExtControlBar::InternalDockStateSite;
using Record = CExtControlBar::InternalDockStateBar;

// Ids 59470... for panes, 59490 for the tool bar, as the dumps show them.
const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 78;
const UINT kIdTool = AFX_IDW_CONTROLBAR_FIRST + 98;
const UINT kToolButtons[] = {0xE100, 0xE101, 0, 0xE103};
// SetupProfile in the registry fixture attaches the frame to this profile; the base TearDown
// detaches it.
const char kCmdProfile[] = "KestreluxFrameStateTest";

// A pane that shows what the frame's serializing state is when it is told
// the layout was stored or loaded.
class CStatePane : public CExtControlBar
{
public:
    // One Notice is recorded per call to OnFrameStateSerialized, so the size of m_notices counts
    // the stores and loads the pane took part in.
    struct Notice
    {
        bool bStoring;
        bool bSerializing;
        bool bLoading;
        // This holds the return value of a SerializeFrameState call made from inside the
        // notification; the tests expect it to be false during both storing and loading.
        bool bNestedResult;
    };
    std::vector<Notice> m_notices;
    // When set, the notification throws a memory exception after it has recorded its Notice and
    // run the callback. AFailedSaveKeepsTheStoredLayout uses this to make a save fail partway
    // through.
    bool m_bThrowWhenNotified = false;
    // Run inside the notification, while the frame is still serializing.
    std::function<void()> m_fnWhenNotified;
    // This is mutable because CanDrag is const. It counts how often a drag asked the pane, which
    // is the only visible sign that a drag got that far.
    mutable int m_nDragQueries = 0;

    // This always refuses, so a started drag never moves anything; the test only looks at whether
    // it was asked.
    bool CanDrag(CExtControlBar*) const override
    {
        ++m_nDragQueries;
        return false;
    }

    // The steps run in a fixed order: read the serializing state, try a nested store, run the
    // callback, then throw if asked. A throw therefore happens only after the Notice has been
    // pushed.
    void OnFrameStateSerialized(bool bStoring) override
    {
        // The aggregate sets bStoring; the next lines overwrite bSerializing, bLoading and
        // bNestedResult.
        Notice notice = {bStoring, false, false, true};
        // IsFrameStateSerializing returns whether the frame is mid-serialization and writes
        // through the pointer whether that serialization is a load.
        notice.bSerializing = IsFrameStateSerializing(m_pDockSite, &notice.bLoading);
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        notice.bNestedResult = SerializeFrameState(ar, m_pDockSite);
        // Abort drops the throwaway archive without closing it normally, because only the return
        // value of the nested call is kept.
        ar.Abort();
        m_notices.push_back(notice);
        // The callback runs while the frame is still serializing, so a test can try drags or
        // layout requests at exactly that moment.
        if (m_fnWhenNotified)
            m_fnWhenNotified();
        if (m_bThrowWhenNotified)
            AfxThrowMemoryException();
    }
    // The pane fills itself white and prints its window text at (4,4), so each pane's name can be
    // read in the saved screenshots.
    void DoPaint(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
        CString sText;
        GetWindowText(sText);
        pDC->TextOut(4, 4, sText);
    }
};

// Copies the whole of a file into a vector. It seeks to the start first because writing through an
// archive leaves the position at the end. For an empty file it skips the read and returns an empty
// vector.
std::vector<BYTE> FileBytes(CFile& file)
{
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// Each test starts with nine panes, all docked in bottom circle 1, and the tool bar docked on top.
class ExtFrameStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown sets this back to -1 after every test.
        CExtControlBar::g_nDockingStyle = 0;
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(20, 20, 820, 620)));
        kxgui::Activate(m_frame.m_hWnd);
        // Circle looks up the dock bars that come from enabling frame docking, so this must
        // succeed before any bar is docked.
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        // Nine panes get the names "Pane A" to "Pane I" and the ids kIdPane+0 to kIdPane+8.
        // TabbedPages maps an id back to its letter by subtracting kIdPane.
        for (int i = 0; i < 9; ++i)
        {
            m_panes.push_back(std::make_unique<CStatePane>());
            CString sName;
            sName.Format("Pane %c", 'A' + i);
            ASSERT_TRUE(m_panes.back()->Create(sName, &m_frame, kIdPane + i, WS_CHILD | WS_VISIBLE | CBRS_TOP));
            m_panes.back()->EnableDocking(CBRS_ALIGN_ANY);
            // Every pane gets the same docked and floating sizes, so that layouts built from them
            // can be compared through their dumps.
            m_panes.back()->m_sizeDockedH = CSize(200, 90);
            m_panes.back()->m_sizeDockedV = CSize(140, 200);
            m_panes.back()->m_sizeFloated = CSize(180, 120);
        }
        ASSERT_TRUE(m_tool.Create("Tools", &m_frame, kIdTool, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
        m_tool.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(m_tool.SetButtons(kToolButtons, 4));
        m_frame.DockControlBar(&m_tool, AFX_IDW_DOCKBAR_TOP);
        // A null position docks each pane wherever the circle places it by default, which gives
        // every test the same starting layout.
        for (auto& pane : m_panes)
            Circle(AFX_IDW_DOCKBAR_BOTTOM, 1)->DockControlBar(pane.get(), nullptr);
        Layout();
    }
    // The window is detached from any command profile before it is destroyed. PumpUntilIdle then
    // handles the messages that the destruction posts before the next test begins.
    void TearDown() override
    {
        g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
        CExtControlBar::g_nDockingStyle = -1;
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    CStatePane& Pane(int i) { return *m_panes[(size_t)i]; }
    // GetControlBar(nSide) gives the frame's dock bar for that side, which is cast to CExtDockBar.
    // GetCircleDockBar then picks circle nCircle; circle 2 lies one further in than circle 1.
    CExtDockBar* Circle(UINT nSide, UINT nCircle)
    {
        return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide))->GetCircleDockBar(nCircle);
    }
    // The frame is laid out and then messages are pumped, so deferred layout work has finished
    // before a dump or a rectangle is read.
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }

    // Two circles with rows, a container with two rows, a floating pane, a
    // floating container and the tool bar moved away from its row's start.
    void BuildLayout()
    {
        // Panes A, B and C are docked into top circle 1, one after another.
        CExtDockBar* pTop1 = Circle(AFX_IDW_DOCKBAR_TOP, 1);
        pTop1->DockControlBar(&Pane(0), nullptr);
        pTop1->DockControlBar(&Pane(1), nullptr);
        pTop1->DockControlBar(&Pane(2), nullptr);
        // A and B share the first row; C has a row of its own.
        pTop1->m_arrBars.RemoveAt(pTop1->FindBar(&Pane(1)) - 1);
        // Pane D goes into left circle 2, so the stored layout spans two circles.
        Circle(AFX_IDW_DOCKBAR_LEFT, 2)->DockControlBar(&Pane(3), nullptr);
        Layout();
        // Docking E beside D with the last argument true puts both into a container. The next
        // lines find that container through D's dock bar's parent and check its type.
        ASSERT_TRUE(Pane(4).DockBeside(50, &Pane(3), AFX_IDW_DOCKBAR_TOP, true));
        auto* pContainer = static_cast<CExtDynControlBar*>(Pane(3).m_pDockBar->GetParent());
        ASSERT_TRUE(pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
        // Docking F into the container's nested dock bar gives the container its second row.
        pContainer->m_pNestedDockBar->DockControlBar(&Pane(5), nullptr);
        Layout();
        ASSERT_TRUE(Pane(6).FloatAt(520, 300, CBRS_ALIGN_TOP));
        ASSERT_TRUE(Pane(7).FloatAt(300, 420, CBRS_ALIGN_TOP));
        Layout();
        ASSERT_TRUE(Pane(8).DockBeside(50, &Pane(7), AFX_IDW_DOCKBAR_LEFT, true));
        Layout();
        bool bResized = false;
        // Moving the tool bar 60 units along its row leaves a gap before it, which
        // RoundTripThroughAMemoryArchive checks after the load. bResized is only an output here.
        static_cast<CExtDockOuterBar*>(m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP))
            ->MoveBarInRow(&m_tool, 60, &bResized);
        Layout();
    }
    // Everything floats and hides.
    void Scramble()
    {
        // Each pane is floated at a staggered point from (100,100) to (260,180) and then hidden,
        // and the tool bar is floated as well. A load must therefore dock and show every bar
        // itself rather than find it already in place.
        for (int i = 0; i < 9; ++i)
        {
            Pane(i).FloatAt(100 + 20 * i, 100 + 10 * i, CBRS_ALIGN_TOP);
            m_frame.ShowControlBar(&Pane(i), FALSE, FALSE);
        }
        m_tool.FloatAt(600, 500, CBRS_ALIGN_TOP);
        Layout();
    }
    // The archive is closed inside its own scope so its buffer reaches the memory file before
    // FileBytes reads it. EXPECT is used instead of ASSERT because gtest's ASSERT macros only work
    // in functions that return void.
    std::vector<BYTE> Store()
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            EXPECT_TRUE(CExtControlBar::SerializeFrameState(ar, &m_frame));
            ar.Close();
        }
        return FileBytes(file);
    }
    // The load result is kept before Layout runs, so callers see what SerializeFrameState returned
    // while checking a laid-out frame.
    bool Load(const std::vector<BYTE>& bytes, WINDOWPLACEMENT* pWP = nullptr)
    {
        CMemFile file(bytes.data(), (UINT)bytes.size());
        CArchive ar(&file, CArchive::load);
        const bool bLoaded = CExtControlBar::SerializeFrameState(ar, &m_frame, pWP);
        Layout();
        return bLoaded;
    }
    // The stored layout with its records changed before it is loaded.
    std::vector<BYTE> Edited(const std::vector<BYTE>& bytes, const std::function<void(Site&)>& edit)
    {
        Site site(&m_frame, true, true);
        {
            CMemFile in(bytes.data(), (UINT)bytes.size());
            CArchive ar(&in, CArchive::load);
            // The load archive lives in its own scope, so it is finished before the edit callback
            // runs.
            site.Serialize(ar);
        }
        edit(site);
        CMemFile out;
        {
            CArchive ar(&out, CArchive::store);
            site.Serialize(ar);
            // Close flushes the archive into out before FileBytes reads it.
            ar.Close();
        }
        return FileBytes(out);
    }
    // The stored layout with its placement changed.
    std::vector<BYTE> WithPlacement(const CRect& rcNormal, UINT nShowCmd)
    {
        return Edited(Store(),
                      [&](Site& site)
                      {
                          site.m_wp.rcNormalPosition = rcNormal;
                          site.m_wp.showCmd = nShowCmd;
                      });
    }
    // MONITOR_DEFAULTTONEAREST makes even a rectangle that lies off every monitor map to a real
    // monitor. rcWork is that monitor's work area, and cbSize must be set before GetMonitorInfoA
    // is called.
    static CRect WorkAreaNearest(const CRect& rc)
    {
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        EXPECT_TRUE(::GetMonitorInfoA(::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST), &mi));
        return CRect(mi.rcWork);
    }
    // The tool bar's rectangle is converted into the client coordinates of the top dock bar, so
    // its left edge is the distance from the start of its row.
    CRect ToolRectInRow()
    {
        CRect rc;
        m_tool.GetWindowRect(&rc);
        m_frame.GetControlBar(AFX_IDW_DOCKBAR_TOP)->ScreenToClient(&rc);
        return rc;
    }

    // Members are destroyed in reverse order, so the tool bar and the panes go before the frame
    // object; TearDown has already destroyed the frame window.
    CTestDockFrame m_frame;
    std::vector<std::unique_ptr<CStatePane>> m_panes;
    CExtToolControlBar m_tool;
};

TEST_F(ExtFrameStateTest, RoundTripThroughAMemoryArchive)
{
    BuildLayout();
    const std::string sBefore = DumpDockLayout(&m_frame);
    const CRect rcTool = ToolRectInRow();
    // The gap left by MoveBarInRow must exist before the store, otherwise the check on the
    // restored rectangle below would prove nothing.
    ASSERT_GT(rcTool.left, 0) << "the tool bar keeps a gap before it";
    // The dump has to include a dynamic dock bar, which shows that BuildLayout really made a
    // container.
    ASSERT_NE(sBefore.find("CExtDockDynBar"), std::string::npos) << sBefore;
    kxgui::SaveArtifact(kxgui::CaptureScreen(::GetDesktopWindow()), "frame_state_before_save.png");
    const std::vector<BYTE> bytes = Store();

    Scramble();
    // Scramble must have changed the dump, so that the equality check after the load shows that
    // the load rebuilt the layout.
    ASSERT_NE(DumpDockLayout(&m_frame), sBefore);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(DumpDockLayout(&m_frame), sBefore);
    // The load restores the tool bar's offset within its row as well as its dock bar.
    EXPECT_EQ(ToolRectInRow(), rcTool);
    kxgui::SaveArtifact(kxgui::CaptureScreen(::GetDesktopWindow()), "frame_state_after_load.png");
    // Tabbed containers join this round trip once tabbed docking exists.
}

// The pages of the tabbed container that holds pPage, by pane letter, with
// the selected one in brackets; "none" when it is in no tabbed container.
std::string TabbedPages(CExtControlBar& page)
{
    // When GetTabbedContainer returns the page itself, the page counts as not being in a
    // container, just like a null result.
    CExtDynTabControlBar* pTabbed = page.GetTabbedContainer();
    if (pTabbed == nullptr || pTabbed == &page)
        return "none";
    std::string s;
    CExtDynTabWnd& tabs = pTabbed->m_wndTabs;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
    {
        CExtControlBar* pBar = tabs.GetBarAt(i, true);
        // The letter comes from the id's distance from kIdPane, so Pane(2) gives 'C'; a null bar
        // shows as '?'.
        const char chPane = pBar != nullptr ? static_cast<char>('A' + pBar->GetDlgCtrlID() - kIdPane) : '?';
        // Four pages A to D with index 2 selected give "AB[C]D".
        s += i == tabs.GetSelectedIndex() ? std::string("[") + chPane + "]" : std::string(1, chPane);
    }
    return s;
}

TEST_F(ExtFrameStateTest, TabbedContainersComeBackWithTheirPagesSelectionAndFloatingFrame)
{
    Circle(AFX_IDW_DOCKBAR_TOP, 1)->DockControlBar(&Pane(0), nullptr);
    Layout();
    // Three chained TabInto calls put B, C and D into A's container at tab positions 1, 2 and 3.
    ASSERT_TRUE(Pane(0).TabInto(&Pane(1), 1, nullptr, true));
    ASSERT_TRUE(Pane(1).TabInto(&Pane(2), 2, nullptr, true));
    ASSERT_TRUE(Pane(2).TabInto(&Pane(3), 3, nullptr, true));
    // E floats first, and tabbing F into it then gives a tabbed container that lives in a floating
    // frame.
    ASSERT_TRUE(Pane(4).FloatAt(420, 300, CBRS_ALIGN_TOP));
    Layout();
    ASSERT_TRUE(Pane(4).TabInto(&Pane(5), 1, nullptr, true));
    Layout();
    CExtDynTabControlBar* pTabbed = Pane(0).GetTabbedContainer();
    ASSERT_NE(pTabbed, nullptr);
    // Selecting index 2 makes C the selected page, which the next assertion spells as "AB[C]D".
    pTabbed->m_wndTabs.SelectItem(2, true, true);
    Layout();
    ASSERT_EQ(TabbedPages(Pane(0)), "AB[C]D");
    const std::string sFloatingPages = TabbedPages(Pane(4));
    ASSERT_NE(sFloatingPages, "none");
    CRect rcFloating;
    // The floating frame's screen rectangle is recorded so the load can be checked to put it back
    // at the same place and size.
    Pane(4).GetParentFrame()->GetWindowRect(&rcFloating);
    kxgui::SaveArtifact(kxgui::CaptureScreen(::GetDesktopWindow()), "frame_state_tabbed_before_save.png");
    const std::string sBefore = DumpDockLayout(&m_frame);
    const std::vector<BYTE> bytes = Store();

    Scramble();
    // After Scramble, A is in no tabbed container, so the checks after the load really test that
    // the container was rebuilt.
    ASSERT_EQ(TabbedPages(Pane(0)), "none");
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(DumpDockLayout(&m_frame), sBefore) << "every page keeps a row of its own";
    EXPECT_EQ(TabbedPages(Pane(0)), "AB[C]D");
    EXPECT_EQ(TabbedPages(Pane(4)), sFloatingPages);
    for (CExtControlBar* pPage : {&Pane(0), &Pane(4)})
    {
        CExtDynTabWnd& tabs = pPage->GetTabbedContainer()->m_wndTabs;
        EXPECT_TRUE(tabs.IsWindowVisible()) << "the tab strip of a container of visible pages shows";
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            EXPECT_TRUE(tabs.GetItem(i)->IsVisible()) << i;
    }
    EXPECT_TRUE(Pane(2).IsWindowVisible());
    // GW_HWNDPREV being null means no sibling window lies above pane C in the z-order.
    EXPECT_EQ(::GetWindow(Pane(2).m_hWnd, GW_HWNDPREV), nullptr) << "the selected page is on top";
    CRect rcLoaded;
    Pane(4).GetParentFrame()->GetWindowRect(&rcLoaded);
    EXPECT_EQ(rcLoaded, rcFloating) << "the floating frame keeps its place and size";
    auto* pFloatingFrame = static_cast<CExtMiniDockFrameWnd*>(Pane(4).GetParentFrame());
    ASSERT_TRUE(pFloatingFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)));
    CString sSelected;
    Pane(4).GetTabbedContainer()->GetSelectedPage()->GetWindowText(sSelected);
    EXPECT_STREQ(pFloatingFrame->GetCaptionText(), sSelected) << "the caption names the selected page";
    CRect rcClient;
    Pane(4).GetClientRect(&rcClient);
    EXPECT_GT(rcClient.Height(), 40) << "the floating container's page fills its frame";
    CExtDynTabControlBar* pFloatingTabbed = Pane(4).GetTabbedContainer();
    CRect rcTabbedWindow, rcTabbedClient;
    pFloatingTabbed->GetWindowRect(&rcTabbedWindow);
    pFloatingTabbed->GetClientRect(&rcTabbedClient);
    pFloatingTabbed->ClientToScreen(&rcTabbedClient);
    // The window rectangle shrunk by one pixel on each side must equal the client rectangle in
    // screen coordinates, which means a border exactly one pixel wide.
    rcTabbedWindow.DeflateRect(1, 1);
    EXPECT_EQ(rcTabbedClient, rcTabbedWindow) << "a floating tabbed container keeps a one-pixel border";
    kxgui::SaveArtifact(kxgui::CaptureScreen(::GetDesktopWindow()), "frame_state_tabbed_after_load.png");

    // The third page was selected; with the first one hidden the third
    // visible page is selected.
    Scramble();
    // The container with four pages is the only record with four children. Clearing StateVisible
    // on its first child hides pane A in the stored data.
    const std::vector<BYTE> edited = Edited(bytes,
                                            [](Site& site)
                                            {
                                                for (INT_PTR i = 0; i < site.m_arrBars.GetSize(); ++i)
                                                    if (site.m_arrBars[i]->m_arrChildren.GetSize() == 4)
                                                        site.m_arrBars[i]->m_arrChildren[0]->m_dwStateFlags &=
                                                            ~DWORD(Record::StateVisible);
                                            });
    ASSERT_TRUE(Load(edited));
    EXPECT_FALSE(Pane(0).IsVisible());
    // With A hidden, the visible pages are B, C and D, so the stored third selection lands on the
    // third visible page, D, which is Pane(3).
    EXPECT_EQ(Pane(1).GetTabbedContainer()->GetSelectedPage(), &Pane(3)) << TabbedPages(Pane(1));
}

// The test builds a container inside a container and checks that the load rebuilds the nesting and
// shows all three panes.
TEST_F(ExtFrameStateTest, ContainersInsideContainersComeBack)
{
    Circle(AFX_IDW_DOCKBAR_LEFT, 1)->DockControlBar(&Pane(0), nullptr);
    Layout();
    // Docking B beside A puts both into a container.
    ASSERT_TRUE(Pane(1).DockBeside(50, &Pane(0), AFX_IDW_DOCKBAR_TOP, true));
    Layout();
    // beside a pane of the container, across its rows: a container inside it
    ASSERT_TRUE(Pane(2).DockBeside(50, &Pane(1), AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    const std::string sBefore = DumpDockLayout(&m_frame);
    // Eight spaces of indentation in the dump mark a dynamic dock bar that sits one container
    // deeper.
    ASSERT_NE(sBefore.find("        CExtDockDynBar"), std::string::npos) << "a nested container\n" << sBefore;
    const std::vector<BYTE> bytes = Store();

    Scramble();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(DumpDockLayout(&m_frame), sBefore);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Pane(i).IsVisible()) << i;
}

TEST_F(ExtFrameStateTest, PanesReorderedAndHiddenInTheirDockBarComeBackInTheStoredOrder)
{
    CExtDockBar* pTop1 = Circle(AFX_IDW_DOCKBAR_TOP, 1);
    pTop1->DockControlBar(&Pane(0), nullptr);
    pTop1->DockControlBar(&Pane(1), nullptr);
    Layout();
    const std::string sBefore = DumpDockLayout(&m_frame);
    const std::vector<BYTE> bytes = Store();

    // B before A, both hidden where they are: loading finds them in the
    // dock bar their records name
    const int nA = pTop1->FindBar(&Pane(0)), nB = pTop1->FindBar(&Pane(1));
    ASSERT_LT(nA, nB);
    pTop1->m_arrBars[nA] = &Pane(1);
    pTop1->m_arrBars[nB] = &Pane(0);
    m_frame.ShowControlBar(&Pane(0), FALSE, FALSE);
    m_frame.ShowControlBar(&Pane(1), FALSE, FALSE);
    Layout();
    // Hiding a pane keeps it in its dock bar, so the load has to reorder and show bars that are
    // already in the right place.
    ASSERT_EQ(Pane(0).m_pDockBar, pTop1);
    ASSERT_NE(DumpDockLayout(&m_frame), sBefore);

    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(DumpDockLayout(&m_frame), sBefore);
    EXPECT_LT(pTop1->FindBar(&Pane(0)), pTop1->FindBar(&Pane(1)));
    EXPECT_TRUE(Pane(0).IsVisible());
    EXPECT_TRUE(Pane(1).IsVisible());
}

// A store gives pane A exactly one notice: storing, serializing and not loading. A load adds a
// second notice with loading set. The nested call fails both times, and the flag is clear
// afterwards.
TEST_F(ExtFrameStateTest, BarsSeeTheSerializingStateAndCannotNestIt)
{
    const std::vector<BYTE> bytes = Store();
    ASSERT_EQ(Pane(0).m_notices.size(), 1u);
    EXPECT_TRUE(Pane(0).m_notices[0].bStoring);
    EXPECT_TRUE(Pane(0).m_notices[0].bSerializing);
    EXPECT_FALSE(Pane(0).m_notices[0].bLoading);
    EXPECT_FALSE(Pane(0).m_notices[0].bNestedResult);
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(Pane(0).m_notices.size(), 2u);
    EXPECT_FALSE(Pane(0).m_notices[1].bStoring);
    EXPECT_TRUE(Pane(0).m_notices[1].bSerializing);
    EXPECT_TRUE(Pane(0).m_notices[1].bLoading);
    EXPECT_FALSE(Pane(0).m_notices[1].bNestedResult);
    EXPECT_FALSE(CExtControlBar::IsFrameStateSerializing(&m_frame));
}

// While the layout is being stored, the callback tries to start a drag and to lay out the floating
// tool bar's frame. Neither may happen at once: the drag never asks the pane, and the layout is
// left as an idle flag.
TEST_F(ExtFrameStateTest, DragsAndFloatingLayoutsWaitWhileTheLayoutIsStored)
{
    ASSERT_TRUE(m_tool.FloatAt(500, 400, CBRS_ALIGN_TOP));
    Layout();
    CFrameWnd* pToolFrame = m_tool.GetParentFrame();
    ASSERT_NE(pToolFrame, &m_frame);
    ASSERT_TRUE(pToolFrame->IsWindowVisible());
    // The idle layout flag must be clear at the start so that its being set later can only come
    // from the request made during the store.
    ASSERT_EQ(pToolFrame->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
    Pane(0).m_fnWhenNotified = [&]
    {
        Pane(0).StartDragging(CPoint(100, 100), CPoint(5, 5), 0, 0);
        m_tool.RequestFrameRecalcLayout();
    };
    Store();
    Pane(0).m_fnWhenNotified = nullptr;
    EXPECT_EQ(Pane(0).m_nDragQueries, 0) << "no drag starts while the layout is stored";
    EXPECT_NE(pToolFrame->m_nIdleFlags & CFrameWnd::idleLayout, 0u) << "the floating frame is laid out later";

    // Outside serialization both go ahead.
    Pane(0).StartDragging(CPoint(100, 100), CPoint(5, 5), 0, 0);
    EXPECT_EQ(Pane(0).m_nDragQueries, 1);
    m_tool.RequestFrameRecalcLayout();
    EXPECT_EQ(pToolFrame->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
}

TEST_F(ExtFrameStateTest, SavingWhileMinimisedStoresTheRestoredShowCommand)
{
    // Minimising from maximised must store SW_SHOWMAXIMIZED, and minimising from normal must store
    // SW_SHOWNORMAL, never the minimised state.
    struct Case
    {
        int nShowBefore;
        UINT nStored;
    } cases[] = {{SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED}, {SW_SHOWNORMAL, SW_SHOWNORMAL}};
    for (const Case& c : cases)
    {
        m_frame.ShowWindow(c.nShowBefore);
        kxgui::PumpUntilIdle();
        m_frame.ShowWindow(SW_SHOWMINIMIZED);
        kxgui::PumpUntilIdle();
        ASSERT_TRUE(m_frame.IsIconic());
        WINDOWPLACEMENT wp = {};
        CMemFile file;
        // The archive is made per case and closed before the placement is checked; the frame is
        // restored at the end of each case.
        CArchive ar(&file, CArchive::store);
        ASSERT_TRUE(CExtControlBar::SerializeFrameState(ar, &m_frame, &wp));
        ar.Close();
        EXPECT_EQ(wp.showCmd, c.nStored);
        m_frame.ShowWindow(SW_RESTORE);
        kxgui::PumpUntilIdle();
    }
}

// When a maximised placement is loaded, the caller gets the stored normal rectangle, while the
// frame itself covers the work area of the monitor nearest to that rectangle.
TEST_F(ExtFrameStateTest, AStoredMaximisedPlacementFillsTheWorkAreaAndKeepsItsNormalRectangle)
{
    const CRect rcNormal(100, 120, 500, 420);
    WINDOWPLACEMENT wp = {};
    ASSERT_TRUE(Load(WithPlacement(rcNormal, SW_SHOWMAXIMIZED), &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(CRect(wp.rcNormalPosition), rcNormal) << "the caller gets the stored normal rectangle";
    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    EXPECT_EQ(rcFrame, WorkAreaNearest(rcNormal)) << "the frame waits on the work area to be shown maximised";
}

// The rectangle is 400 by 300 and lies far from any monitor.
TEST_F(ExtFrameStateTest, AStoredNormalRectangleOffEveryMonitorComesBackOntoAWorkArea)
{
    // as stored on a monitor that is gone
    const CRect rcGone(-5000, -4000, -4600, -3700);
    WINDOWPLACEMENT wp = {};
    ASSERT_TRUE(Load(WithPlacement(rcGone, SW_SHOWNORMAL), &wp));
    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    // The loaded frame keeps the stored size, lies at least partly on the nearest work area, and
    // reports its new rectangle back to the caller.
    EXPECT_EQ(rcFrame.Size(), rcGone.Size());
    CRect rcInside;
    const CRect rcWork = WorkAreaNearest(rcGone);
    EXPECT_TRUE(rcInside.IntersectRect(&rcFrame, &rcWork)) << "the frame is within reach";
    EXPECT_EQ(CRect(wp.rcNormalPosition), rcFrame) << "and the caller shows it there";
}

TEST_F(ExtFrameStateTest, LayoutFileRoundTripAndTruncatedFile)
{
    kxtest::ScratchFolder folder;
    ASSERT_TRUE(folder.Created());
    // The file goes into a scratch folder that ScratchFolder creates; the test stops if the folder
    // could not be made.
    const std::string sPath = folder.Path() + "/layout.lay";
    BuildLayout();
    const std::string sStored = DumpDockLayout(&m_frame);
    {
        // Each CFile lives in its own scope, so it is closed before the next step reopens the same
        // path.
        CFile file(sPath.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ASSERT_TRUE(CExtControlBar::SerializeFrameState(ar, &m_frame));
        ar.Close();
    }
    Scramble();
    {
        CFile file(sPath.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        ASSERT_TRUE(CExtControlBar::SerializeFrameState(ar, &m_frame));
    }
    Layout();
    EXPECT_EQ(DumpDockLayout(&m_frame), sStored);

    {
        CFile file(sPath.c_str(), CFile::modeReadWrite);
        // Cutting 40 bytes from the end leaves a file that can no longer be read through to its
        // end.
        file.SetLength(file.GetLength() - 40);
    }
    Scramble();
    const std::string sLive = DumpDockLayout(&m_frame);
    {
        CFile file(sPath.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        // The truncated file must fail the load and leave the scrambled layout exactly as it was.
        EXPECT_FALSE(CExtControlBar::SerializeFrameState(ar, &m_frame));
    }
    Layout();
    EXPECT_EQ(DumpDockLayout(&m_frame), sLive);
}

// Damaged records are skipped one by one: the others still apply, and no
// value is used on trust.
TEST_F(ExtFrameStateTest, DamagedRecordsAreSkipped)
{
    // Only A and B are docked, each on its own row of top circle 1. Each damage case below changes
    // the stored records of A, adds records around them, or adds a stray value.
    CExtDockBar* pTop1 = Circle(AFX_IDW_DOCKBAR_TOP, 1);
    pTop1->DockControlBar(&Pane(0), nullptr);
    pTop1->DockControlBar(&Pane(1), nullptr);
    Layout();
    const std::vector<BYTE> bytes = Store();
    const std::string sStored = DumpDockLayout(&m_frame);
    // The dump must show the top circle-1 dock bar with a row for A (59470) and a row for B
    // (59471) before any damage is applied.
    ASSERT_NE(sStored.find("top 59419 circle 1 CExtDockBar\n  row 59470\n  row 59471\n"), std::string::npos) << sStored;

    // The cases are: an unknown dock-bar id; a circle number of 0xFFFFFFFF; a plain record whose
    // bar id is a dock bar's id; A wrapped in a made-up container; an auto-hide id for a bar that
    // cannot auto-hide; and A's id unknown while B's circle is raised to 2.
    struct Case
    {
        const char* pszName;
        std::function<void(Site&)> edit;
    } cases[] = {
        {"unknown dock-bar id", [](Site& s) { s.m_arrBars[0]->m_nDockBarID = 12345; }},
        {"circle 0xFFFFFFFF", [](Site& s) { s.m_arrBars[0]->m_nCircleNo = 0xFFFFFFFF; }},
        {"plain record naming a dock bar", [](Site& s) { s.m_arrBars[0]->m_nBarID = AFX_IDW_DOCKBAR_TOP; }},
        {"page under a container",
         [](Site& s)
         {
             // A made-up container record, whose bar id is the left dock bar's id, takes A's
             // record as a child tab page and replaces it at the top level.
             Record* pPane = s.m_arrBars[0];
             auto* pContainer = new Record;
             pContainer->m_nBarID = AFX_IDW_DOCKBAR_LEFT;
             pContainer->m_nDockBarID = AFX_IDW_DOCKBAR_TOP;
             pContainer->m_nCircleNo = 1;
             pContainer->m_dwStateFlags = Record::StateKindContainer | Record::StateVisible;
             pPane->m_dwStateFlags |= Record::StateChild | Record::StateTabPage;
             pContainer->m_arrChildren.Add(pPane);
             s.m_arrBars[0] = pContainer;
         }},
        {"auto-hide id of a bar that cannot auto-hide", [](Site& s) { s.m_arrAutoHideIDs.Add(kIdPane + 1); }},
        {"first bar gone, the second one circle further in",
         [](Site& s)
         {
             // A's record names a bar that does not exist, and B's record names circle 2 instead
             // of 1.
             s.m_arrBars[0]->m_nBarID = 12345;
             s.m_arrBars[1]->m_nCircleNo = 2;
         }},
    };
    for (const Case& c : cases)
    {
        Scramble();
        // Each case starts from a scrambled frame, and every damaged layout must still load
        // successfully as a whole.
        ASSERT_TRUE(Load(Edited(bytes, c.edit))) << c.pszName;
        const std::string sLoaded = DumpDockLayout(&m_frame);
        // Pane B still comes back where it was.
        EXPECT_NE(sLoaded.find("top 59419 circle 1 CExtDockBar\n"), std::string::npos) << c.pszName << sLoaded;
        // Each case requires only that the top circle-1 dock bar appears, that B's id appears
        // somewhere, and that B is visible.
        EXPECT_NE(sLoaded.find(" 59471"), std::string::npos) << c.pszName << sLoaded;
        EXPECT_TRUE(Pane(1).IsVisible()) << c.pszName;
        // A circle number from a damaged record must not make a third circle appear in the dump.
        EXPECT_EQ(sLoaded.find("circle 3"), std::string::npos) << c.pszName << sLoaded;
    }
    // Without damage the whole layout returns.
    Scramble();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(DumpDockLayout(&m_frame), sStored);
}

// A private key below the current user's settings, removed afterwards.
class ExtFrameStateRegistryTest : public ExtFrameStateTest
{
protected:
    // The key name includes MonotonicTicks, so each run uses its own key. MakeBarStateRegPath
    // fills m_sKeyPath from the same three names that Save and LoadKey pass.
    void SetUp() override
    {
        ExtFrameStateTest::SetUp();
        m_sAppKey = "KestreluxTests\\framestate" + std::to_string(kx::MonotonicTicks());
        CExtControlBar::MakeBarStateRegPath(m_sKeyPath, m_sAppKey.c_str(), "Editor", "Layout");
        // A command profile is required: AFailedSaveKeepsTheStoredLayout shows that a frame
        // without one is neither saved nor loaded.
        ASSERT_TRUE(g_CmdManager->SetupProfile(kCmdProfile, m_frame.m_hWnd));
    }
    void TearDown() override
    {
        // The run's own key is deleted first, then the shared parent key it was created under.
        CRegistryKey::DeleteKeyRecursive(kx::RegistryCurrentUser(), ("Software\\" + m_sAppKey).c_str());
        CRegistryKey::DeleteKeyRecursive(kx::RegistryCurrentUser(), "Software\\KestreluxTests");
        ExtFrameStateTest::TearDown();
    }
    bool Save() { return CExtControlBar::SaveFrameStateToRegistry(&m_frame, m_sAppKey.c_str(), "Editor", "Layout"); }
    bool LoadKey(WINDOWPLACEMENT* pWP = nullptr)
    {
        const bool bLoaded =
            CExtControlBar::LoadFrameStateFromRegistry(&m_frame, m_sAppKey.c_str(), "Editor", "Layout", pWP);
        Layout();
        return bLoaded;
    }
    // This returns an empty string when the key or the value cannot be read, so the callers treat
    // empty as missing. Values are read into a buffer of 256 bytes.
    std::string ReadString(LPCTSTR sName)
    {
        char sz[256] = {};
        HKEY hKey = CExtRegistryArchiver::RegOpenKeyOrNull(HKEY_CURRENT_USER, m_sKeyPath, KEY_READ);
        const bool bRead = hKey != nullptr && CExtRegistryArchiver::RegReadString(hKey, nullptr, sName, sz, sizeof(sz));
        if (hKey != nullptr)
            ::RegCloseKey(hKey);
        return bRead ? sz : "";
    }

    std::string m_sAppKey;
    CString m_sKeyPath;
};

TEST_F(ExtFrameStateRegistryTest, SaveAndLoadThroughTheToolkitProfile)
{
    BuildLayout();
    const std::string sStored = DumpDockLayout(&m_frame);
    ASSERT_TRUE(Save());
    // The full path built by MakeBarStateRegPath must end with the profile segments followed by a
    // ControlBar leaf.
    EXPECT_NE(std::string(m_sKeyPath).find("\\Editor\\Quorbis\\Profiles\\Layout\\ControlBar"), std::string::npos);
    DWORD nSize = 0;
    HKEY hKey = CExtRegistryArchiver::RegOpenKeyOrNull(HKEY_CURRENT_USER, m_sKeyPath, KEY_READ);
    ASSERT_NE(hKey, nullptr);
    // The layout is stored as a data_size DWORD, a series of binary values starting with
    // data_0x00000000 under block_0x00000000, an integrity text of 47 characters and a generator
    // text. Only the first 16 bytes of the binary data are read here.
    EXPECT_TRUE(CExtRegistryArchiver::RegReadDword(hKey, nullptr, "data_size", nSize));
    BYTE chunk[16];
    DWORD nChunk = sizeof(chunk);
    EXPECT_TRUE(CExtRegistryArchiver::RegReadBinary(hKey, "block_0x00000000", "data_0x00000000", chunk, &nChunk));
    ::RegCloseKey(hKey);
    EXPECT_GT(nSize, 100u);
    EXPECT_EQ(nChunk, 16u);
    EXPECT_EQ(ReadString("data_integrity").size(), 47u);
    EXPECT_FALSE(ReadString("data_generator").empty());

    Scramble();
    ASSERT_TRUE(LoadKey());
    EXPECT_EQ(DumpDockLayout(&m_frame), sStored);
}

TEST_F(ExtFrameStateRegistryTest, ACorruptedIntegrityTextFailsTheLoad)
{
    ASSERT_TRUE(Save());
    std::string sIntegrity = ReadString("data_integrity");
    ASSERT_FALSE(sIntegrity.empty());
    // Switching the first character between '0' and '1' is enough to change the stored integrity
    // text.
    sIntegrity[0] = sIntegrity[0] == '0' ? '1' : '0';
    HKEY hKey = CExtRegistryArchiver::RegOpenKeyOrNull(HKEY_CURRENT_USER, m_sKeyPath, KEY_WRITE);
    ASSERT_TRUE(CExtRegistryArchiver::RegWriteString(hKey, nullptr, "data_integrity", sIntegrity.c_str()));
    ::RegCloseKey(hKey);

    Scramble();
    const std::string sLive = DumpDockLayout(&m_frame);
    CRect rcFrame;
    m_frame.GetWindowRect(&rcFrame);
    WINDOWPLACEMENT wp = {};
    // The value 99 is a marker: a failed load must leave the caller's placement untouched.
    wp.showCmd = 99;
    EXPECT_FALSE(LoadKey(&wp));
    EXPECT_EQ(wp.showCmd, 99u);
    EXPECT_EQ(DumpDockLayout(&m_frame), sLive);
    // The fallback puts the window's own placement back: it stays put.
    CRect rcAfter;
    m_frame.GetWindowRect(&rcAfter);
    // After the failed load the frame keeps the rectangle it had before and stays visible.
    EXPECT_EQ(rcAfter, rcFrame);
    EXPECT_TRUE(m_frame.IsWindowVisible());
}

TEST_F(ExtFrameStateRegistryTest, AFailedSaveKeepsTheStoredLayout)
{
    ASSERT_TRUE(Save());
    const std::string sIntegrity = ReadString("data_integrity");
    Circle(AFX_IDW_DOCKBAR_LEFT, 1)->DockControlBar(&Pane(0), nullptr);
    Layout();
    // Pane C throws during its notification, so this save fails after the layout has changed. The
    // stored integrity text must stay the same, which shows the old data was kept.
    Pane(2).m_bThrowWhenNotified = true;
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadString("data_integrity"), sIntegrity);
    // A frame without a command profile is neither saved nor loaded.
    Pane(2).m_bThrowWhenNotified = false;
    // Without the profile, both saving and loading fail, and the stored value still does not
    // change.
    g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
    EXPECT_FALSE(Save());
    EXPECT_FALSE(LoadKey());
    EXPECT_EQ(ReadString("data_integrity"), sIntegrity);
}

// A hook procedure receives no context of its own, so the frame whose floating frames are refused
// is kept in this global.
HWND g_hWndRefusedParent = nullptr;

// Refuses the floating frames of one frame: popups made with it as parent.
LRESULT CALLBACK RefuseFloatingFrames(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND)
    {
        const CREATESTRUCTA* pcs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if ((pcs->style & WS_POPUP) != 0 && pcs->hwndParent == g_hWndRefusedParent)
            return 1;
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST_F(ExtFrameStateTest, AFloatingFrameThatCannotBeMadeFailsTheLoad)
{
    struct Case
    {
        const char* pszWhat;
        std::function<void()> build;
    } const cases[] = {
        {"a floating container",
         [this]
         {
             ASSERT_TRUE(Pane(7).FloatAt(300, 420, CBRS_ALIGN_TOP));
             Layout();
             ASSERT_TRUE(Pane(8).DockBeside(50, &Pane(7), AFX_IDW_DOCKBAR_LEFT, true));
         }},
        {"a floating tool bar", [this] { ASSERT_TRUE(m_tool.FloatAt(500, 400, CBRS_ALIGN_TOP)); }},
    };
    // The cases build on each other: the floating container from the first case is still there
    // when the tool bar is floated in the second.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        c.build();
        Layout();
        const std::vector<BYTE> bytes = Store();
        g_hWndRefusedParent = m_frame.m_hWnd;
        // The hook watches only the current thread and is removed straight after the load, so the
        // second load below can create its frames.
        HHOOK hHook = ::SetWindowsHookExA(WH_CBT, RefuseFloatingFrames, nullptr, ::GetCurrentThreadId());
        const bool bLoaded = Load(bytes);
        ::UnhookWindowsHookEx(hHook);
        EXPECT_FALSE(bLoaded);
        // A failed load must not leave the frame marked as in the middle of a layout. With the
        // hook removed, loading the same bytes again succeeds.
        EXPECT_FALSE(m_frame.m_bInRecalcLayout) << "the frame can lay itself out again";
        // the layout comes back once the frames can be made
        EXPECT_TRUE(Load(bytes));
    }
}

// The frame's floating frames, shown or hidden.
std::vector<HWND> FloatingFramesOf(CFrameWnd* pFrame)
{
    // The current thread's top-level windows are enumerated. A window is kept when it has a
    // permanent CWnd that is a CMiniDockFrameWnd and is owned by pFrame. The frame and the result
    // vector travel to the callback through LPARAM, as a pair.
    std::vector<HWND> arrFound;
    std::pair<CFrameWnd*, std::vector<HWND>*> search(pFrame, &arrFound);
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam)
        {
            auto* pSearch = reinterpret_cast<std::pair<CFrameWnd*, std::vector<HWND>*>*>(lParam);
            CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
            // FromHandlePermanent returns null for windows that have no permanent wrapper, so such
            // windows are never counted.
            if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) &&
                ::GetWindow(hWnd, GW_OWNER) == pSearch->first->m_hWnd)
                pSearch->second->push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return arrFound;
}

TEST_F(ExtFrameStateTest, AFloatingToolBarTheFrameNoLongerHasLeavesNoFloatingFrameBehind)
{
    ASSERT_TRUE(m_tool.FloatAt(500, 400, CBRS_ALIGN_TOP));
    Layout();
    ASSERT_EQ(FloatingFramesOf(&m_frame).size(), 1u);
    // as stored by a version of the program that had one more tool bar
    const UINT kIdGone = kIdTool + 1;
    bool bRenamed = false;
    const std::vector<BYTE> bytes =
        Edited(Store(),
               [&](Site& site)
               {
                   CDockState& state = *site.m_pDockState;
                   // The tool bar's id is renamed wherever it appears: as a bar id, in the rows of
                   // dock-bar entries and in the outer items. bRenamed records whether a floating
                   // entry's rows named it.
                   for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
                   {
                       CControlBarInfo* pInfo = state.GetBarInfo(i);
                       if (pInfo->m_nBarID == kIdTool)
                           pInfo->m_nBarID = kIdGone;
                       // Row entries may carry bits outside barIdMask, so the comparison masks
                       // them off. Adding the difference between the ids leaves those bits as they
                       // were.
                       for (INT_PTR n = 0; n < pInfo->m_arrBarID.GetSize(); ++n)
                           if ((pInfo->m_arrBarID[n] & CControlBarInfo::barIdMask) == kIdTool)
                           {
                               pInfo->m_arrBarID[n] += kIdGone - kIdTool;
                               bRenamed = bRenamed || pInfo->m_bFloating;
                           }
                   }
                   for (INT_PTR i = 0; i < site.m_arrOuterItems.GetSize(); ++i)
                       if (site.m_arrOuterItems[i].m_nBarID == kIdTool)
                           site.m_arrOuterItems[i].m_nBarID = kIdGone;
               });
    ASSERT_TRUE(bRenamed) << "the floating dock bar's rows named the tool bar";
    // Docking the tool bar back first means no floating frame exists before the load, so any frame
    // found afterwards came from the load.
    m_frame.DockControlBar(&m_tool, AFX_IDW_DOCKBAR_TOP);
    Layout();
    ASSERT_TRUE(FloatingFramesOf(&m_frame).empty());

    // The stored floating entry names a bar the frame does not have. The load still succeeds but
    // creates no floating frame for it, and the real tool bar stays docked.
    ASSERT_TRUE(Load(bytes));
    EXPECT_TRUE(FloatingFramesOf(&m_frame).empty());
    EXPECT_FALSE(m_tool.IsFloating());
}

TEST_F(ExtFrameStateTest, ALayoutStoredFromAHiddenFrameKeepsTheSelectedPage)
{
    Circle(AFX_IDW_DOCKBAR_TOP, 1)->DockControlBar(&Pane(0), nullptr);
    Layout();
    ASSERT_TRUE(Pane(0).TabInto(&Pane(1), 1, nullptr, true));
    ASSERT_TRUE(Pane(1).TabInto(&Pane(2), 2, nullptr, true));
    Layout();
    CExtDynTabControlBar* pTabbed = Pane(0).GetTabbedContainer();
    ASSERT_NE(pTabbed, nullptr);
    // Selecting index 1 makes B the selected page, so the pages read "A[B]C".
    pTabbed->m_wndTabs.SelectItem(1, true, true);
    Layout();
    ASSERT_EQ(TabbedPages(Pane(0)), "A[B]C");
    // Hiding the frame hides the tabbed container too, so the store runs while no page is on
    // screen.
    m_frame.ShowWindow(SW_HIDE);
    kxgui::PumpUntilIdle();
    ASSERT_FALSE(pTabbed->IsWindowVisible());
    const std::vector<BYTE> bytes = Store();
    // the second page's record says it was the selected one
    bool bSeen = false;
    // Edited is called here only to look at the parsed records: B's record must have bit 0x200
    // set, and the bytes that come out are thrown away.
    Edited(bytes,
           [&](Site& site)
           {
               for (INT_PTR i = 0; i < site.m_arrBars.GetSize(); ++i)
                   for (INT_PTR n = 0; n < site.m_arrBars[i]->m_arrChildren.GetSize(); ++n)
                   {
                       const Record* pPage = site.m_arrBars[i]->m_arrChildren[n];
                       if (pPage->m_nBarID != kIdPane + 1)
                           continue;
                       bSeen = true;
                       EXPECT_NE(pPage->m_dwStateFlags & 0x200, 0u);
                   }
           });
    EXPECT_TRUE(bSeen);
    // The frame is shown again before Scramble and the load, and the stored selection of B must
    // come back.
    m_frame.ShowWindow(SW_SHOW);
    kxgui::PumpUntilIdle();
    Scramble();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(TabbedPages(Pane(0)), "A[B]C");
}

} // namespace
