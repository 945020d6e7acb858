// Containers on a real frame: which container lays its nested panes out
// when the frame asks for its size, and a container that dissolves into a
// control bar that is no toolkit pane.
#include "framework/win/FrameWnd.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

namespace dyn_control_bar_test
{

const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 74;
const UINT kIdPlainBar = AFX_IDW_CONTROLBAR_FIRST + 79;

// Virtual operations of a plain bar that nothing of its own calls.
#define KX_UNCALLED_SLOT(n)                                                                                            \
    virtual int UncalledSlot##n()                                                                                      \
    {                                                                                                                  \
        ++m_nMistakenCalls;                                                                                            \
        return 0;                                                                                                      \
    }
#define KX_UNCALLED_SLOTS_8(n)                                                                                         \
    KX_UNCALLED_SLOT(n##0)                                                                                             \
    KX_UNCALLED_SLOT(n##1)                                                                                             \
    KX_UNCALLED_SLOT(n##2)                                                                                             \
    KX_UNCALLED_SLOT(n##3)                                                                                             \
    KX_UNCALLED_SLOT(n##4)                                                                                             \
    KX_UNCALLED_SLOT(n##5)                                                                                             \
    KX_UNCALLED_SLOT(n##6)                                                                                             \
    KX_UNCALLED_SLOT(n##7)

// A framework control bar of a fixed size, not a toolkit pane. Its table of
// virtual operations runs on past the framework's with operations that only
// count their calls, and room follows its fields: a pane's operation called
// on it by mistake, or a pane's field written, lands there and shows.
class CPlainBar : public CControlBar
{
public:
    // CWnd::CreateEx is called directly, so the bar style that the framework's own creation would
    // set is set here by hand first. The window is a visible 120 by 40 child with kIdPlainBar.
    BOOL Create(CWnd* pParent)
    {
        m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
        return CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 40), pParent,
                              kIdPlainBar);
    }
    // The size is the same for every stretch and orientation, so the size measured before the
    // container dissolves can be compared with the size after.
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(120, 40); }
    // This is the framework's required update hook; the bar has nothing to update.
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    // Returns true only while every byte of m_room still holds the zero it was initialized with.
    bool IsRoomUntouched() const
    {
        for (BYTE b : m_room)
            if (b != 0)
                return false;
        return true;
    }
    // Eight expansions of eight slots each give 64 counting operations, UncalledSlot10 through
    // UncalledSlot87, after the framework's own virtual operations.
    KX_UNCALLED_SLOTS_8(1)
    KX_UNCALLED_SLOTS_8(2)
    KX_UNCALLED_SLOTS_8(3)
    KX_UNCALLED_SLOTS_8(4)
    KX_UNCALLED_SLOTS_8(5)
    KX_UNCALLED_SLOTS_8(6)
    KX_UNCALLED_SLOTS_8(7)
    KX_UNCALLED_SLOTS_8(8)
    int m_nMistakenCalls = 0;
    // Zero-initialized, so any nonzero byte found later was written from outside the bar's own
    // code.
    BYTE m_room[2048] = {};
};

#undef KX_UNCALLED_SLOTS_8
#undef KX_UNCALLED_SLOT

// Returns the window rectangle in screen coordinates; the tests use only its size.
CRect WindowRect(const CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

// A nested dock bar and a container whose windows' end leaves the objects
// to the test, marked: what is written into them afterwards shows, where a
// freed object would hide it.
class CKeptNestedDockBar : public CExtDockDynBar
{
public:
    // Circle number 0, the same number the toolkit's tab dock bar uses.
    CKeptNestedDockBar() : CExtDockDynBar(0) {}
    bool m_bGone = false;

protected:
    // Only marks the end of the window; the object outlives it, and the test deletes it.
    void PostNcDestroy() override { m_bGone = true; }
};

class CKeptContainer : public CExtDynControlBar
{
public:
    // A pointer value used only as a marker, never dereferenced. PostNcDestroy stores it in
    // m_pDockBar, and the test compares against it afterwards.
    static CDockBar* GoneMark() { return reinterpret_cast<CDockBar*>(static_cast<UINT_PTR>(0x60)); }
    // Every container the frame hands out builds a kept nested dock bar, so both objects outlive
    // their windows.
    CExtDockDynBar* CreateNestedDockBar() override { return new CKeptNestedDockBar; }
    bool m_bGone = false;

protected:
    // The marker goes in last. If any docking code writes m_pDockBar after the window ended, the
    // marker is overwritten and the test sees it.
    void PostNcDestroy() override
    {
        m_bGone = true;
        m_pDockBar = GoneMark();
    }
};

// The test frame, giving the docking code kept containers when asked to.
class CContainerFrame : public CTestDockFrame
{
public:
    CContainerFrame() : CTestDockFrame(CTestDockFrame::Kind::PlainFrame) {}
    // Stays off unless a test sets it; only the emptied-container test does.
    bool m_bKeptContainers = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // For this message, wParam carries the address of the pointer slot the docking code reads.
        // Filling it and returning 0 supplies a kept container instead of the default one.
        if (message == CExtControlBar::g_nMsgCreateDynBar && m_bKeptContainers)
        {
            *reinterpret_cast<CExtDynControlBar**>(wParam) = new CKeptContainer;
            return 0;
        }
        return CTestDockFrame::WindowProc(message, wParam, lParam);
    }
};

class ExtDynControlBarTest : public ::testing::Test
{
protected:
    // The frame is 700 by 600 at (20, 20). Each pane gets the same docked and floating sizes: 300
    // by 150 horizontal, 150 by 300 vertical, 320 by 260 floating.
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(20, 20, 720, 620)));
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
        for (int i = 0; i < 3; ++i)
        {
            // The panes take the ids kIdPane, kIdPane + 1 and kIdPane + 2 in order.
            ASSERT_TRUE(
                m_panes[i].Create("Pane", &m_frame, kIdPane + i, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
            m_panes[i].EnableDocking(CBRS_ALIGN_ANY);
            m_panes[i].m_sizeDockedH = CSize(300, 150);
            m_panes[i].m_sizeDockedV = CSize(150, 300);
            m_panes[i].m_sizeFloated = CSize(320, 260);
        }
    }
    // Pumping after the destroy lets the messages posted while the windows end run before the next
    // test builds a new frame.
    void TearDown() override
    {
        m_frame.DestroyWindow();
        kxgui::PumpUntilIdle();
    }
    // Takes the frame's dock bar for that side and returns circle 1 of it, the circle the tests
    // dock into.
    CExtDockBar* Circle(UINT nSide)
    {
        return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide))->GetCircleDockBar(1);
    }
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // A pane inside a container has the nested dock bar as its m_pDockBar, and that dock bar's
    // parent is the container. For a bar on the frame's own dock bars the parent is the frame, so
    // the result is null.
    static CExtDynControlBar* ContainerOf(CControlBar& bar)
    {
        CWnd* pParent = bar.m_pDockBar != nullptr ? bar.m_pDockBar->GetParent() : nullptr;
        return pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CExtDynControlBar))
                   ? static_cast<CExtDynControlBar*>(pParent)
                   : nullptr;
    }

    CContainerFrame m_frame;
    CExtControlBar m_panes[3];
};

TEST_F(ExtDynControlBarTest, OnlyTheContainerThatFillsAFloatingFrameLaysItsPanesOutWhenSized)
{
    CExtControlBar& x = m_panes[0];
    CExtControlBar& y = m_panes[1];
    CExtControlBar& z = m_panes[2];
    // A fills the floating frame with B above X; B holds Z and Y side by side.
    ASSERT_TRUE(x.FloatAt(200, 150, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    // Docking y beside the floating x builds container A in the floating frame. Docking z beside y
    // then builds container B inside A.
    ASSERT_TRUE(y.DockBeside(50, &x, AFX_IDW_DOCKBAR_TOP, true));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(z.DockBeside(50, &y, AFX_IDW_DOCKBAR_LEFT, true));
    kxgui::PumpUntilIdle();
    CExtDynControlBar* pB = ContainerOf(y);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(ContainerOf(z), pB);
    CExtDynControlBar* pA = ContainerOf(*pB);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(ContainerOf(x), pA);
    // The case under test needs A to fill a floating frame and B to share A's parent frame.
    ASSERT_TRUE(pA->m_pDockBar->m_bFloating);
    ASSERT_EQ(pA->GetParentFrame(), pB->GetParentFrame());

    // B is laid out by A, not when the frame asks B for its size.
    y.m_sizeDockedH.cx = 5000;
    pB->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    EXPECT_EQ(y.m_sizeDockedH.cx, 5000);

    // A second sentinel, on x's height in A's column. A's layout pass must replace both sentinels.
    x.m_sizeDockedV.cy = 5000;
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    EXPECT_LT(x.m_sizeDockedV.cy, 5000) << "A divides its column again";
    EXPECT_LT(y.m_sizeDockedH.cx, 5000) << "and with it the row of B";
}

TEST_F(ExtDynControlBarTest, AContainerLeftWithAPlainControlBarPutsItInItsPlace)
{
    CExtControlBar& p = m_panes[0];
    CExtControlBar& q = m_panes[1];
    CExtDockBar* pTop = Circle(AFX_IDW_DOCKBAR_TOP);
    pTop->DockControlBar(&p, nullptr);
    Layout();
    ASSERT_TRUE(q.DockBeside(50, &p, AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    CExtDynControlBar* pContainer = ContainerOf(p);
    ASSERT_NE(pContainer, nullptr);
    // FindBar gives an index above zero for a bar present in the array. The dissolving container
    // must leave that same slot to plain.
    const int nContainerAt = pTop->FindBar(pContainer);
    ASSERT_GT(nContainerAt, 0);
    CExtDockDynBar* pNested = pContainer->m_pNestedDockBar;

    CPlainBar plain;
    ASSERT_TRUE(plain.Create(&m_frame));
    pNested->DockControlBar(&plain, nullptr);
    // both panes leave; the container may dissolve only when asked
    pNested->m_bLayoutLocked = true;
    Circle(AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(&p, nullptr);
    Circle(AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(&q, nullptr);
    pNested->m_bLayoutLocked = false;
    ASSERT_EQ(plain.m_pDockBar, pNested);
    // The style is set again and captured here, so the check after dissolving compares against a
    // known value.
    plain.SetBarStyle(CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM);
    const DWORD dwStyle = plain.GetBarStyle();
    const CSize size = WindowRect(&plain).Size();
    const HWND hContainer = pContainer->m_hWnd;

    pNested->CollapseNestedContainers();
    EXPECT_FALSE(::IsWindow(hContainer));
    EXPECT_EQ(pTop->m_arrBars[nContainerAt], static_cast<void*>(&plain));
    EXPECT_EQ(plain.m_pDockBar, pTop);
    EXPECT_EQ(plain.GetParent(), pTop);
    EXPECT_EQ(plain.GetBarStyle(), dwStyle);
    EXPECT_EQ(WindowRect(&plain).Size(), size);
    // Any call into the 64 slots, or any byte written past the bar's own fields, shows that plain
    // was treated as a toolkit pane.
    EXPECT_EQ(plain.m_nMistakenCalls, 0) << "a pane's operation was called on it";
    EXPECT_TRUE(plain.IsRoomUntouched()) << "a pane's field was written into it";
    // plain lives on the stack, so its window is ended before the object goes out of scope.
    plain.DestroyWindow();
}

TEST_F(ExtDynControlBarTest, AnEmptiedContainerThatEndsItsFloatingFrameIsNotReachedAfterwards)
{
    m_frame.m_bKeptContainers = true;
    CExtControlBar& x = m_panes[0];
    CExtControlBar& y = m_panes[1];
    ASSERT_TRUE(x.FloatAt(200, 150, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(y.DockBeside(50, &x, AFX_IDW_DOCKBAR_TOP, true));
    kxgui::PumpUntilIdle();
    // The dynamic_cast confirms that the frame's message handler supplied this container.
    auto* pA = dynamic_cast<CKeptContainer*>(ContainerOf(x));
    ASSERT_NE(pA, nullptr);
    ASSERT_TRUE(pA->m_pDockBar->m_bFloating);
    auto* pNested = static_cast<CKeptNestedDockBar*>(pA->m_pNestedDockBar);
    // The handles are saved now, because the windows behind these objects end during the collapse.
    const HWND hFloating = pA->GetParentFrame()->m_hWnd;
    const HWND hA = pA->m_hWnd;
    const HWND hNested = pNested->m_hWnd;

    // both panes leave; the container may dissolve only when asked
    pNested->m_bLayoutLocked = true;
    Circle(AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(&x, nullptr);
    Circle(AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(&y, nullptr);
    pNested->m_bLayoutLocked = false;
    ASSERT_TRUE(::IsWindow(hFloating)) << "the emptied container still holds the floating frame";

    pNested->CollapseNestedContainers();
    EXPECT_FALSE(::IsWindow(hFloating));
    EXPECT_FALSE(::IsWindow(hA));
    EXPECT_FALSE(::IsWindow(hNested));
    EXPECT_TRUE(pA->m_bGone);
    EXPECT_TRUE(pNested->m_bGone);
    // Still the marker: nothing wrote into the container after its PostNcDestroy ran.
    EXPECT_EQ(pA->m_pDockBar, CKeptContainer::GoneMark()) << "the container was written into after its end";
    CExtDockBar* pBottom = Circle(AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(x.m_pDockBar, pBottom);
    EXPECT_EQ(y.m_pDockBar, pBottom);
    // The marker is no dock bar, so it is cleared before the kept objects are deleted by hand.
    pA->m_pDockBar = nullptr;
    delete pA;
    delete pNested;
    Layout();
}

// A nested dock bar and a container whose own message maps watch their
// sizing and creation, after the toolkit's handlers ran.
class CWatchingNestedDockBar : public CExtDockDynBar
{
public:
    CWatchingNestedDockBar() : CExtDockDynBar(0) {}
    int m_nSizes = 0;
    bool m_bOutOfListWhenSized = false;

protected:
    // The toolkit's handler runs first, and only the first sizing records whether the bar had
    // already left the frame's list.
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        CExtDockDynBar::OnSize(nType, cx, cy);
        if (m_nSizes++ == 0)
            m_bOutOfListWhenSized = m_bRemovedFromFrameList;
    }
    DECLARE_MESSAGE_MAP()
};

// The map chains to CExtDockDynBar, so every message not handled here still reaches the toolkit's
// handlers.
BEGIN_MESSAGE_MAP(CWatchingNestedDockBar, CExtDockDynBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

class CWatchingContainer : public CExtDynControlBar
{
public:
    int m_nCreates = 0;
    bool m_bNestedWhenCreated = false;
    CExtDockDynBar* CreateNestedDockBar() override { return new CWatchingNestedDockBar; }

protected:
    // Counts the create calls, then checks after the toolkit's OnCreate that the nested dock bar
    // exists as a live child of this container.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        ++m_nCreates;
        const int nResult = CExtDynControlBar::OnCreate(lpCreateStruct);
        m_bNestedWhenCreated = m_pNestedDockBar != nullptr && ::IsWindow(m_pNestedDockBar->m_hWnd) &&
                               m_pNestedDockBar->GetParent() == this;
        return nResult;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchingContainer, CExtDynControlBar)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(ExtDynControlBarTest, ADerivedContainerAndNestedDockBarSeeTheirCreationAndSizingAfterTheToolkit)
{
    auto* pContainer = new CWatchingContainer;
    // The container is created directly on the frame, with no docking operation involved, to watch
    // creation on its own.
    ASSERT_TRUE(
        pContainer->Create(nullptr, &m_frame, AFX_IDW_DOCKBAR_TOP, WS_CHILD | CBRS_ALIGN_TOP | CBRS_BORDER_ANY));
    EXPECT_EQ(pContainer->m_nCreates, 1);
    EXPECT_TRUE(pContainer->m_bNestedWhenCreated) << "the nested dock bar stands when the derived handler goes on";
    auto* pNested = static_cast<CWatchingNestedDockBar*>(pContainer->m_pNestedDockBar);
    ASSERT_NE(pNested, nullptr);

    // Resizing the nested dock bar directly delivers the WM_SIZE that the watching handler
    // records.
    pNested->SetWindowPos(nullptr, 0, 0, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    EXPECT_GE(pNested->m_nSizes, 1);
    EXPECT_TRUE(pNested->m_bOutOfListWhenSized) << "out of the frame's list before the derived handler goes on";
    // Find returns a null position when the nested dock bar is absent from the frame's list.
    EXPECT_EQ(m_frame.m_listControlBars.Find(pNested), nullptr);
    pContainer->DestroyWindow();
}

} // namespace dyn_control_bar_test
