// Dock bars on a real frame: panes sharing rows in the inner circles, the
// dock bar's reported thickness, the circles' creation, insertion, removal
// and z-order, placeholders, and how the dock bars paint.
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"
#include "tests/support/toolkit/ExtTestThemes.h"
#include "tests/support/toolkit/RefusedWindowClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dock_bar_test
{

// Ids 59460... and 59480... as the layout dumps show them.
const UINT kIdPane = AFX_IDW_CONTROLBAR_FIRST + 68;
// NewPane and NewToolBar add the number of bars of their kind made so far to these bases. The
// first pane gets kIdPane, the second kIdPane + 1, and so on, so the row strings the tests look
// for in DumpDockLayout depend on the order in which each test makes its bars.
const UINT kIdTool = AFX_IDW_CONTROLBAR_FIRST + 88;

// The four sides of a circle. ExpectChainsSound and the placeholder test walk every side through
// this array, and neither depends on the order.
const UINT kSides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

// Bars that show their outline in the screenshots; their content belongs
// to other tests.
template <class TBar>
class COutlinedBar : public TBar
{
public:
    // Fills the client area with the paint manager's face colour, then draws a one-pixel frame.
    // The frame is dark blue when IsFixedMode() is true and orange otherwise, so a screenshot
    // shows which kind of bar sits where without any content being drawn.
    void DoPaint(CDC* pDC) override
    {
        CRect rc;
        this->GetClientRect(&rc);
        pDC->FillSolidRect(&rc, g_PaintManager->GetColor(COLOR_3DFACE));
        CBrush brush(this->IsFixedMode() ? RGB(0, 0, 160) : RGB(200, 60, 0));
        pDC->FrameRect(&rc, &brush);
    }
};

// A tool bar of a given length: these tests place bars, not buttons.
class CLengthToolBar : public COutlinedBar<CExtToolControlBar>
{
public:
    // The qualified call runs CExtControlBar's version and skips any override in
    // CExtToolControlBar, so the size comes from the m_sizeDockedH/V the helpers set. The tests
    // rely on this when they expect a bar made with NewToolBar(100) to lie at 0..100 with a
    // thickness of 26.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override
    {
        return CExtControlBar::CalcFixedLayout(bStretch, bHorz);
    }
    // Same qualified call as above for the dynamic layout, so a floating or resized bar also keeps
    // the lengths the test gave it rather than ones derived from buttons.
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override
    {
        return CExtControlBar::CalcDynamicLayout(nLength, nMode);
    }
};

// A tool bar of a given length that can shrink down to a given length.
class CShrinkingToolBar : public CLengthToolBar
{
public:
    // The height 26 matches the thickness that NewShrinkingToolBar gives the bar. The outer dock
    // bar reads the width back as the item's m_sizeMin.cx, which is how the full-row test gets
    // nMinimal.
    CSize GetMinimalSize() const override { return CSize(m_nMinimal, 26); }
    // The default of 40 holds only for bars made outside NewShrinkingToolBar, which overwrites it
    // before the window is created.
    int m_nMinimal = 40;
};

// A tool bar that claims its whole row, as the menu bar does, or that
// takes the thickness of the thickest such bar of its row.
class CRowToolBar : public CLengthToolBar
{
public:
    // Both flags are read by the outer dock bar's row layout. With both false, the default, the
    // bar behaves like CLengthToolBar; the whole-row test sets them before docking.
    bool OccupiesWholeRow() const override { return m_bWholeRow; }
    bool SyncsRowThickness() const override { return m_bSyncs; }
    bool m_bWholeRow = false;
    bool m_bSyncs = false;
};

// Objects whose memory outlives them, cleared: a read after their deletion
// finds no flags and no virtual table instead of what was there. The memory
// is freed when the keeper goes.
template <class TBase>
class CClearedWhenDeleted : public TBase
{
public:
    using TBase::TBase;
    // Plain allocation, paired with the operator delete below. That delete keeps the block, so the
    // block is released only through Kept().
    static void* operator new(std::size_t nSize) { return ::operator new(nSize); }
    // Zeroes the whole object, including its virtual table pointer and flags, and keeps the block
    // listed instead of releasing it. A pointer to the deleted object therefore still points at
    // memory no one else can reuse, and any read through it finds zeros.
    static void operator delete(void* p, std::size_t nSize)
    {
        std::memset(p, 0, nSize);
        Kept().push_back(p);
    }
    // A function-local static in a class template: each TBase has its own list.
    // CClearedFloatDockBar and CClearedFloatingFrame therefore collect their blocks apart, and the
    // floating-frame test counts exactly one dock bar.
    static std::vector<void*>& Kept()
    {
        static std::vector<void*> s_kept;
        return s_kept;
    }
};

// A floating frame whose frame and dock bar objects are cleared when deleted.
class CClearedFloatDockBar : public CClearedWhenDeleted<CExtDockBar>
{
};
// Can be named through RUNTIME_CLASS as a frame's m_pFloatingFrameClass because of the
// dynamic-creation macros. Its window and its dock bar are both of the clearing kind.
class CClearedFloatingFrame : public CClearedWhenDeleted<CExtMiniDockFrameWnd>
{
    DECLARE_DYNCREATE(CClearedFloatingFrame)
protected:
    // Each floating dock bar this frame makes is a CClearedFloatDockBar. When the dock bar is
    // deleted through a base pointer, that class's operator delete runs and its block lands in
    // CClearedFloatDockBar::Kept().
    CDockBar* CreateFloatingDockBar() override { return new CClearedFloatDockBar; }
};
IMPLEMENT_DYNCREATE(CClearedFloatingFrame, CExtMiniDockFrameWnd)

// Frees the memory of the cleared objects at the end of a test.
struct CClearedMemoryKeeper
{
    // Releases the kept blocks of both lists and empties them, so the next test starts with empty
    // lists. Objects deleted after the keeper is gone, such as those deleted when TearDown
    // destroys the frame, stay listed until a later keeper runs.
    ~CClearedMemoryKeeper()
    {
        for (std::vector<void*>* pKept : {&CClearedFloatDockBar::Kept(), &CClearedFloatingFrame::Kept()})
        {
            for (void* p : *pKept)
                ::operator delete(p);
            pKept->clear();
        }
    }
};

// A pane that floats in such a frame.
class CClearedFramePane : public COutlinedBar<CExtControlBar>
{
public:
    // Gives the pane a floating frame of the clearing kind instead of the default one. A failed
    // Create is reported as CResourceException, the same kind of failure that
    // ThrowsResourceException looks for.
    CExtMiniDockFrameWnd* CreateFloatingFrame(DWORD dwBarStyle) override
    {
        auto* pFrame = new CClearedFloatingFrame;
        if (!pFrame->Create(m_pDockSite, dwBarStyle))
            AfxThrowResourceException();
        return pFrame;
    }
};

class ExtDockBarTest : public ::testing::Test
{
protected:
    // Makes an 800x600 frame, then docking. Docking gives the frame its outer dock bars (circle 0
    // on each side), which Outer() fetches by side id. Either ASSERT ends the test before any
    // helper touches a missing window.
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateTestFrame(CRect(0, 0, 800, 600)));
        ASSERT_TRUE(CExtControlBar::EnableFrameDocking(&m_frame));
    }
    // Destroys the frame and its bars' windows, replaces whatever paint manager a test installed
    // by passing nullptr, and pumps until idle. The pump lets messages posted by the destroyed
    // windows be handled before the next test's frame exists.
    void TearDown() override
    {
        m_frame.DestroyWindow();
        g_PaintManager.InstallPaintManager(nullptr);
        kxgui::PumpUntilIdle();
    }
    // RecalcLayout alone can leave work posted to the queue. Pumping until idle makes the window
    // rectangles that the tests read final.
    void Layout()
    {
        m_frame.RecalcLayout();
        kxgui::PumpUntilIdle();
    }
    // Circle 0 on a side is the frame's own control bar with that side's id. Circles further in
    // are reached through GetCircleDockBar, which makes missing circles on all four sides, as
    // CirclesAreCreatedLinkedAndOrdered shows for circle 3.
    CExtDockBar* Outer(UINT nSide) { return static_cast<CExtDockBar*>(m_frame.GetControlBar(nSide)); }
    CExtDockBar* Circle(UINT nCircle, UINT nSide) { return Outer(nSide)->GetCircleDockBar(nCircle); }

    // A pane with a small caption so that thin rows are possible.
    CExtControlBar* NewPane(int nExtent = 200, int nThickness = 60)
    {
        // The vector owns the pane. Only the raw pointer is handed out, so a test never deletes a
        // bar itself.
        m_panes.push_back(std::make_unique<COutlinedBar<CExtControlBar>>());
        CExtControlBar* pPane = m_panes.back().get();
        // The index of the new pane, 0 for the first. For example, the third pane of a test gets
        // kIdPane + 2.
        const UINT nId = kIdPane + static_cast<UINT>(m_panes.size()) - 1;
        EXPECT_TRUE(pPane->Create("Pane", &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        pPane->EnableDocking(CBRS_ALIGN_ANY);
        // A small non-client size keeps the caption thin. The row tests raise m_nNcWidth to 120 to
        // make the panes' minimal lengths overflow a 300-pixel row.
        pPane->m_nNcWidth = pPane->m_nNcHeight = 10;
        // Horizontal size is length by thickness, and the vertical size is the same pair swapped.
        // This lets a pane docked on a left or right side keep the same length along its row.
        pPane->m_sizeDockedH = CSize(nExtent, nThickness);
        pPane->m_sizeDockedV = CSize(nThickness, nExtent);
        return pPane;
    }
    CExtToolControlBar* NewToolBar(int nLength)
    {
        m_tools.push_back(std::make_unique<CLengthToolBar>());
        CExtToolControlBar* pBar = m_tools.back().get();
        const UINT nId = kIdTool + static_cast<UINT>(m_tools.size()) - 1;
        EXPECT_TRUE(pBar->Create("Tools", &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        pBar->EnableDocking(CBRS_ALIGN_ANY);
        // Tool bars are always 26 thick, the value that CRect(0, 0, 100, 26) and the 26 of
        // CShrinkingToolBar's minimal size assume.
        pBar->m_sizeDockedH = CSize(nLength, 26);
        pBar->m_sizeDockedV = CSize(26, nLength);
        return pBar;
    }
    CShrinkingToolBar* NewShrinkingToolBar(int nLength, int nMinimal)
    {
        auto pOwned = std::make_unique<CShrinkingToolBar>();
        CShrinkingToolBar* pBar = pOwned.get();
        // Set before Create so that even the first layout sees this minimal length rather than the
        // default 40.
        pBar->m_nMinimal = nMinimal;
        m_tools.push_back(std::move(pOwned));
        // Computed after the bar joins m_tools, so the first tool bar of a test gets kIdTool, the
        // same numbering as NewToolBar.
        const UINT nId = kIdTool + static_cast<UINT>(m_tools.size()) - 1;
        EXPECT_TRUE(pBar->Create("Tools", &m_frame, nId, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        pBar->EnableDocking(CBRS_ALIGN_ANY);
        pBar->m_sizeDockedH = CSize(nLength, 26);
        pBar->m_sizeDockedV = CSize(26, nLength);
        return pBar;
    }
    // Two panes 100 pixels long, of the given thicknesses, side by side in
    // the top inner row, which is laid out as 300 pixels long.
    struct PanesInARow
    {
        CExtDockBar* pTop;
        CExtControlBar* pA;
        CExtControlBar* pB;
    };
    PanesInARow TwoPanesInARowOf300(int nThicknessA, int nThicknessB)
    {
        // Both panes are docked at the edge, which puts the second in the first one's row. Their
        // lengths of 100 leave 100 of the 300 to share: an even share gives each 150.
        PanesInARow row{Circle(1, AFX_IDW_DOCKBAR_TOP), NewPane(100, nThicknessA), NewPane(100, nThicknessB)};
        row.pTop->DockControlBarAtEdge(row.pA, false);
        row.pTop->DockControlBarAtEdge(row.pB, false);
        // The 300-long layout rectangle is set directly, so CalcDynamicLayout shares it without a
        // frame layout. Tests undo it with SetRectEmpty before the frame lays out again.
        row.pTop->m_rectLayout = CRect(0, 0, 300, 400);
        return row;
    }
    // A bar's window rectangle in its dock bar's client coordinates.
    static CRect RectInDockBar(CControlBar* pBar)
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        pBar->m_pDockBar->ScreenToClient(&rc);
        return rc;
    }
    // Only the width, which for the horizontal rows of the top and bottom dock bars is the length
    // along the row.
    static int Extent(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc.Width();
    }
    // Dock bars among the frame's children, top of the z-order first, as
    // "circle/side" with the sides t, b, l, r.
    std::string DockBarZOrder()
    {
        // Walks the frame's children from the top of the z-order downwards. Windows without a
        // permanent CWnd object, and any that are not dock bars, are skipped. Any id other than
        // top, bottom or left is written as 'r'. Right after SetUp the result is "0t 0b 0l 0r ".
        std::string s;
        for (HWND h = ::GetTopWindow(m_frame.m_hWnd); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
        {
            CWnd* pWnd = CWnd::FromHandlePermanent(h);
            if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
                continue;
            const UINT nId = static_cast<UINT>(pWnd->GetDlgCtrlID());
            const char cSide = nId == AFX_IDW_DOCKBAR_TOP      ? 't'
                               : nId == AFX_IDW_DOCKBAR_BOTTOM ? 'b'
                               : nId == AFX_IDW_DOCKBAR_LEFT   ? 'l'
                                                               : 'r';
            s += std::to_string(static_cast<CExtDockBar*>(pWnd)->m_nCircleNo) + cSide + " ";
        }
        return s;
    }
    // Every chain runs 0, 1, 2... through matching links.
    void ExpectChainsSound(UINT nCircles)
    {
        for (UINT nSide : kSides)
        {
            // The outer dock bar starts each chain and has no outer link.
            CExtDockBar* p = Outer(nSide);
            // An ASSERT here leaves this helper only; the calling test goes on.
            ASSERT_EQ(p->m_pDockBarOuter, nullptr);
            for (UINT n = 0; n < nCircles; ++n)
            {
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->m_nCircleNo, n);
                EXPECT_EQ(static_cast<UINT>(p->GetDlgCtrlID()), nSide);
                if (p->m_pDockBarInner != nullptr)
                {
                    // Each inner link must point back, so a circle inserted or removed with one
                    // link left stale fails here.
                    EXPECT_EQ(p->m_pDockBarInner->m_pDockBarOuter, p);
                }
                p = p->m_pDockBarInner;
            }
            // After nCircles steps the chain must end, so a side with more circles than expected
            // fails as well as one with fewer.
            EXPECT_EQ(p, nullptr);
        }
    }

    CTestDockFrame m_frame;
    // The vectors own every bar a test makes. Declared after m_frame, they are destroyed before
    // it, after TearDown has already destroyed the frame's window.
    std::vector<std::unique_ptr<CExtControlBar>> m_panes;
    std::vector<std::unique_ptr<CExtToolControlBar>> m_tools;
};

TEST_F(ExtDockBarTest, PanesInACircleShareTheirRow)
{
    // The three panes are docked at the edge one after another, so all of them join one row. The
    // dump shows their ids in docking order.
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pPanes[] = {NewPane(200), NewPane(300), NewPane(100)};
    for (CExtControlBar* pPane : pPanes)
        pTop->DockControlBarAtEdge(pPane, false);
    Layout();
    EXPECT_NE(DumpDockLayout(&m_frame).find("top 59419 circle 1 CExtDockBar\n  row 59460 59461 59462\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    CRect rcClient;
    m_frame.GetClientRect(&rcClient);
    const int nRow = Extent(pTop);
    // The row of an inner top dock bar spans the frame's whole client width.
    EXPECT_EQ(nRow, rcClient.Width());
    EXPECT_EQ(Extent(pPanes[0]) + Extent(pPanes[1]) + Extent(pPanes[2]), nRow);
    // Laying out writes each pane's share back into m_sizeDockedH, so the stored lengths add up to
    // the row exactly, with no pixel lost to rounding.
    EXPECT_EQ(pPanes[0]->m_sizeDockedH.cx + pPanes[1]->m_sizeDockedH.cx + pPanes[2]->m_sizeDockedH.cx, nRow);
    // the panes sit side by side from the dock bar's start
    CRect rc0, rc1, rc2;
    pPanes[0]->GetWindowRect(&rc0);
    pPanes[1]->GetWindowRect(&rc1);
    pPanes[2]->GetWindowRect(&rc2);
    EXPECT_EQ(rc0.right, rc1.left);
    EXPECT_EQ(rc1.right, rc2.left);

    // alone in a row, a pane gets all of it
    CExtControlBar* pSole = NewPane(50);
    // DockControlBar with no rectangle places the 50-long pane alone in its row, and the layout
    // stretches it to the client width.
    Circle(1, AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(pSole, nullptr);
    Layout();
    EXPECT_EQ(Extent(pSole), rcClient.Width());
}

TEST_F(ExtDockBarTest, RowThicknessesAddUpExactly)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pThin = NewPane(200, 20);
    CExtControlBar* pThick = NewPane(200, 30);
    // DockControlBar with no rectangle puts each pane in a row of its own. The dock bar's height
    // is then the sum 20 + 30 = 50, not the 30 of the thicker pane.
    pTop->DockControlBar(pThin, nullptr);
    pTop->DockControlBar(pThick, nullptr);
    Layout();
    CRect rc;
    pTop->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 50) << DumpDockLayout(&m_frame);
    EXPECT_EQ(pTop->CalcFixedLayout(TRUE, TRUE).cy, 50);
    // an empty dock bar takes no room
    EXPECT_EQ(Circle(1, AFX_IDW_DOCKBAR_BOTTOM)->CalcFixedLayout(TRUE, TRUE).cy, 0);
}

TEST_F(ExtDockBarTest, RowLayoutSharesPixelByPixelAndSplitsOverflowingRows)
{
    const auto [pTop, pA, pB] = TwoPanesInARowOf300(60, 60);
    // Laying out one pane lays out its whole row. The 100 pixels left over are shared one at a
    // time, so each pane grows from 100 to 150.
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    EXPECT_EQ(pA->m_sizeDockedH.cx, 150);
    EXPECT_EQ(pB->m_sizeDockedH.cx, 150);

    // both at their minimum: the last one takes all
    pA->m_sizeDockedH.cx = pA->GetMinimalWidth();
    pB->m_sizeDockedH.cx = pB->GetMinimalWidth();
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    EXPECT_EQ(pA->m_sizeDockedH.cx, pA->GetMinimalWidth());
    EXPECT_EQ(pB->m_sizeDockedH.cx, 300 - pA->GetMinimalWidth());

    // minimal lengths that overflow the row split it
    CExtControlBar* pC = NewPane(100);
    pTop->DockControlBarAtEdge(pC, false);
    for (CExtControlBar* p : {pA, pB, pC})
        p->m_nNcWidth = 120;
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    EXPECT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59460 59461\n  row 59462\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    // the pane that went to the new row is no part of what the row shares
    EXPECT_EQ(pA->m_sizeDockedH.cx + pB->m_sizeDockedH.cx, 300);
    EXPECT_GE(pB->m_sizeDockedH.cx, pB->GetMinimalWidth());
    // Undoes the forced 300 before the frame lays out again.
    pTop->m_rectLayout.SetRectEmpty();

    // a middle pane made sole in its row leaves three rows
    for (CExtControlBar* p : {pA, pB, pC})
        p->m_nNcWidth = 10;
    // Taken out and docked at the edge again, C comes back last, so B is the middle pane when it
    // is made sole.
    pTop->RemoveControlBar(pC, -1, 0, false);
    pTop->DockControlBarAtEdge(pC, false);
    // Making the middle pane sole in its row leaves the pane before it and the pane after it each
    // in a row of its own, as the dump checks.
    pB->MakeSoleInRow();
    kxgui::PumpUntilIdle();
    EXPECT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59460\n  row 59461\n  row 59462\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    CRect rcClient;
    m_frame.GetClientRect(&rcClient);
    EXPECT_EQ(Extent(pB), rcClient.Width());
    // The row array must still have the structure that IsRowArraySound checks after all these
    // splits.
    EXPECT_TRUE(kxdock::IsRowArraySound(pTop->m_arrBars));
}

// A row's panes take its thickness only from the pixel-by-pixel sharing:
// when the last pane takes all there is, each keeps its own.
TEST_F(ExtDockBarTest, ARowsThicknessGoesToItsPanesOnlyWhenTheyShareAPixelAtATime)
{
    const auto [pTop, pA, pB] = TwoPanesInARowOf300(80, 120);
    pA->m_sizeDockedH.cx = pA->GetMinimalWidth();
    pB->m_sizeDockedH.cx = pB->GetMinimalWidth();
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    // At their minimum the last pane takes all there is, and the sharing that also evens out
    // thickness never runs. Each pane keeps its own thickness, 80 and 120.
    EXPECT_EQ(pB->m_sizeDockedH.cx, 300 - pA->GetMinimalWidth());
    EXPECT_EQ(pA->m_sizeDockedH.cy, 80);
    EXPECT_EQ(pB->m_sizeDockedH.cy, 120);

    pA->m_sizeDockedH.cx = 100;
    pB->m_sizeDockedH.cx = 100;
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    pTop->m_rectLayout.SetRectEmpty();
    // Sharing a pixel at a time gives both 150 of the 300 and the thicker pane's 120 as the row's
    // thickness.
    EXPECT_EQ(pA->m_sizeDockedH, CSize(150, 120));
    EXPECT_EQ(pB->m_sizeDockedH, CSize(150, 120));
}

// A pane whose least length overflows what the bars before it leave takes
// just that room, and the bars after it go on in a row of their own.
TEST_F(ExtDockBarTest, APaneOverflowingItsRowTakesTheRoomLeftAndTheRestMoveToANewRow)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtToolControlBar* pTool = NewToolBar(100);
    CExtControlBar* pA = NewPane(150);
    CExtControlBar* pB = NewPane(150);
    for (CControlBar* pBar :
         {static_cast<CControlBar*>(pTool), static_cast<CControlBar*>(pA), static_cast<CControlBar*>(pB)})
        pTop->DockControlBarAtEdge(pBar, false);
    Layout();
    ASSERT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59480 59460 59461\n"), std::string::npos)
        << DumpDockLayout(&m_frame);
    // The tool bar keeps its own 100 by 26 at the row's start; the 200 after it are what the panes
    // share.
    ASSERT_EQ(RectInDockBar(pTool), CRect(0, 0, 100, 26));
    pTop->m_rectLayout = CRect(0, 0, 300, 400);
    // Only A's minimal length grows; B keeps a small one, so B moves only because A takes all the
    // room that is left.
    pA->m_nNcWidth = 120;
    pB->m_nNcWidth = 10;
    // B's length is kept so the test can show that B took no share of the row it left.
    const LONG nExtentB = pB->m_sizeDockedH.cx;
    pA->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    pTop->m_rectLayout.SetRectEmpty();
    EXPECT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59480 59460\n  row 59461\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    // 300 minus the tool bar's 100.
    EXPECT_EQ(pA->m_sizeDockedH.cx, 200) << "the room the tool bar leaves";
    EXPECT_EQ(pB->m_sizeDockedH.cx, nExtentB) << "no share of the row it left";
    const CRect rcA = RectInDockBar(pA);
    EXPECT_EQ(rcA.left, 100);
    EXPECT_EQ(rcA.right, 300);
    EXPECT_TRUE(kxdock::IsRowArraySound(pTop->m_arrBars));
}

// A hidden pane at the start of a row leaves the row's layout to the first
// visible one, which then has the whole row.
TEST_F(ExtDockBarTest, AHiddenFirstPaneLeavesTheRowToTheNext)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pA = NewPane(200);
    CExtControlBar* pB = NewPane(200);
    pTop->DockControlBarAtEdge(pA, false);
    pTop->DockControlBarAtEdge(pB, false);
    Layout();
    // Hiding the first pane without a delayed layout; the next Layout then starts the row with B.
    m_frame.ShowControlBar(pA, FALSE, FALSE);
    Layout();
    CRect rcClient;
    m_frame.GetClientRect(&rcClient);
    EXPECT_EQ(Extent(pB), rcClient.Width()) << DumpDockLayout(&m_frame);
}

// A tool bar docked between two panes counts in their row with the length
// the dock bar gives it, also before it was ever laid out: the row's bars lie
// side by side inside the dock bar, and laying out again changes nothing.
TEST_F(ExtDockBarTest, AToolBarBetweenPanesCountsWithItsOwnLength)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pA = NewPane(300);
    CExtToolControlBar* pTool = NewToolBar(150);
    CExtControlBar* pB = NewPane(300);
    for (CControlBar* pBar :
         {static_cast<CControlBar*>(pA), static_cast<CControlBar*>(pTool), static_cast<CControlBar*>(pB)})
        pTop->DockControlBarAtEdge(pBar, false);
    Layout();
    ASSERT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59460 59480 59461\n"), std::string::npos)
        << DumpDockLayout(&m_frame);
    CRect rcDock, rcA, rcTool, rcB;
    pTop->GetWindowRect(&rcDock);
    pA->GetWindowRect(&rcA);
    pTool->GetWindowRect(&rcTool);
    pB->GetWindowRect(&rcB);
    EXPECT_EQ(rcA.left, rcDock.left);
    // Each bar starts where the one before it ends: the tool bar counts with its own 150, not with
    // a pane's share.
    EXPECT_EQ(rcTool.left, rcA.right);
    EXPECT_EQ(rcTool.Width(), 150);
    EXPECT_EQ(rcB.left, rcTool.right);
    EXPECT_EQ(rcB.right, rcDock.right);
    // B still gets more than its minimum, so the row was not forced into the last-takes-all case.
    EXPECT_GT(rcB.Width(), pB->GetMinimalWidth());

    // A second layout must reproduce the first one's rectangles pixel for pixel.
    Layout();
    for (const auto& bar :
         {std::make_pair(static_cast<CWnd*>(pA), rcA), std::make_pair(static_cast<CWnd*>(pTool), rcTool),
          std::make_pair(static_cast<CWnd*>(pB), rcB)})
    {
        CRect rc;
        bar.first->GetWindowRect(&rc);
        EXPECT_EQ(rc, bar.second);
    }
}

TEST_F(ExtDockBarTest, RowQueries)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtControlBar* pA = NewPane();
    CExtControlBar* pB = NewPane();
    CExtControlBar* pC = NewPane();
    for (CExtControlBar* p : {pA, pB, pC})
        pTop->DockControlBarAtEdge(p, false);
    Layout();
    // In the row A B C, B's neighbour is C one way and A the other; A has none before it.
    EXPECT_EQ(pB->GetRowNeighbour(true, true, true), pC);
    EXPECT_EQ(pB->GetRowNeighbour(false, false, false), pA);
    EXPECT_EQ(pA->GetRowNeighbour(false, false, false), nullptr);
    EXPECT_EQ(pA->GetRowEndBar(true, true, true), pC);
    EXPECT_EQ(pC->GetRowEndBar(true, true, true), pB);
    EXPECT_TRUE(pA->IsFirstInRow(true));
    EXPECT_FALSE(pB->IsFirstInRow(false));
    EXPECT_TRUE(pC->IsLastInRow(true));
    EXPECT_FALSE(pB->IsAloneInRow(false, false));
    CArray<CControlBar*, CControlBar*> arrRow;
    int nIndex = -1;
    bool bFull = false;
    // The row holds three bars with B at index 1, and the row is reported full.
    pB->CollectRowBars(arrRow, nullptr, &nIndex, nullptr, &bFull);
    EXPECT_EQ(arrRow.GetSize(), 3);
    EXPECT_EQ(nIndex, 1);
    EXPECT_TRUE(bFull);

    // A neighbour below its minimal extent is raised to it as well.
    pC->m_sizeDockedH.cx = pC->GetMinimalWidth() - 5;
    pB->MaximizeInRow();
    EXPECT_EQ(pC->m_sizeDockedH.cx, pC->GetMinimalWidth());
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(pB->IsMaximizedInRow());
    // Once maximized, B has squeezed A down to its minimal width.
    EXPECT_EQ(pA->m_sizeDockedH.cx, pA->GetMinimalWidth());
    pB->MinimizeInRow();
    kxgui::PumpUntilIdle();
    // Minimizing undoes the maximization down to B's minimal width.
    EXPECT_EQ(pB->m_sizeDockedH.cx, pB->GetMinimalWidth());
}

TEST_F(ExtDockBarTest, CirclesAreCreatedLinkedAndOrdered)
{
    // After SetUp only the outer dock bars exist: one circle, its sides in the order the frame
    // made them.
    EXPECT_EQ(DockBarZOrder(), "0t 0b 0l 0r ");
    // Asking for circle 3 makes circles 1 to 3 on every side, so four circles of four dock bars
    // follow.
    CExtDockBar* pThird = Outer(AFX_IDW_DOCKBAR_TOP)->GetCircleDockBar(3);
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->m_nCircleNo, 3u);
    ExpectChainsSound(4);
    // Each circle's four dock bars lie below those of the circle outside it in the z-order, in the
    // side order t, b, l, r.
    EXPECT_EQ(DockBarZOrder(), "0t 0b 0l 0r 1t 1b 1l 1r 2t 2b 2l 2r 3t 3b 3l 3r ");
    EXPECT_EQ(CExtDockBar::FindDockBarInCircle(&m_frame, 2, AFX_IDW_DOCKBAR_LEFT, false),
              Circle(2, AFX_IDW_DOCKBAR_LEFT));
    // Circle 4 does not exist, and this lookup reports nullptr for it.
    EXPECT_EQ(CExtDockBar::FindDockBarInCircle(&m_frame, 4, AFX_IDW_DOCKBAR_LEFT, false), nullptr);
    EXPECT_EQ(pThird->GetSiblingDockBar(AFX_IDW_DOCKBAR_RIGHT, false)->m_nCircleNo, 3u);

    // an empty circle is reused as it is
    CExtDockBar::InsertCircleInFrame(&m_frame, 1);
    ExpectChainsSound(4);
}

TEST_F(ExtDockBarTest, ACircleOrContainerWhoseDockBarCannotBeMadeFailsSoundly)
{
    {
        // While this object lives, making a window of the named class is refused; Refusals counts
        // how often.
        CRefusedWindowClass refused("Quorbis-DockBar");
        ASSERT_TRUE(refused.IsHooked());
        bool bThrown = false;
        try
        {
            // A circle that cannot get its dock bar window is reported by throwing
            // CResourceException rather than returning a dock bar without a window.
            Outer(AFX_IDW_DOCKBAR_TOP)->GetCircleDockBar(1);
        }
        catch (CResourceException* e)
        {
            bThrown = true;
            // MFC exceptions are thrown as heap pointers and released with Delete.
            e->Delete();
        }
        EXPECT_TRUE(bThrown) << "a circle without its dock bar";
        // the container's nested dock bar is refused, and with it the container
        auto* pContainer = new CExtDynControlBar;
        EXPECT_FALSE(pContainer->Create("", &m_frame, AFX_IDW_DOCKBAR_TOP, WS_CHILD | CBRS_ALIGN_TOP));
        // One refusal for the circle, one for the container's nested dock bar.
        EXPECT_EQ(refused.Refusals(), 2);
    }
    EXPECT_TRUE(ProcessHeapsAreSound());
    // The failed circle left no link behind: each side still has its outer dock bar alone.
    ExpectChainsSound(1);
    // once dock bars can be made again, circles and containers come as before
    CExtControlBar* pOne = NewPane();
    CExtControlBar* pTwo = NewPane();
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pOne, nullptr);
    ExpectChainsSound(2);
    Layout();
    // Docking beside a pane in a circle puts both panes into a container, whose class the check
    // below reads from the dock bar's parent.
    ASSERT_TRUE(pTwo->DockBeside(50, pOne, AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    EXPECT_TRUE(pOne->m_pDockBar->GetParent()->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    EXPECT_TRUE(ProcessHeapsAreSound());
}

// Whether making something failed with the framework's resource exception.
bool ThrowsResourceException(const std::function<void()>& fnMake)
{
    try
    {
        fnMake();
    }
    catch (CResourceException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}

// Each window class of the toolkit whose object deletes itself with its
// window, refused while the object is made: the failure is reported and the
// object freed once, by itself or by its maker.
TEST_F(ExtDockBarTest, EverySelfDeletingWindowThatCannotBeMadeIsFreedOnce)
{
    // the markers' shared owner is made before its class is refused
    CExtDockMarkerWndArray arrMarkers;
    // Made and destroyed once before any class is refused, so the shared owner of the marker
    // windows exists when the markers' own class is refused.
    ASSERT_TRUE(g_PaintManager->CreateDockMarkerWindows(0, 5, CRect(0, 0, 400, 300), arrMarkers));
    CExtDynDockMarkerWnd::DestroyMarkers(arrMarkers, false);
    // AfxRegisterWndClass names a class after its arguments. This yields the name that the
    // floating frame case refuses; that case's expected single refusal shows the frame's window
    // uses it.
    const CString sFloatingFrameClass =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Each call allocates a new container and never deletes it; a failed Create must free the
    // object exactly once by itself. Two cases share each lambda, one refusing the nested dock
    // bar's class and one refusing the container's own.
    const auto container = [this]
    { return !(new CExtDynControlBar)->Create("", &m_frame, AFX_IDW_DOCKBAR_TOP, WS_CHILD | CBRS_ALIGN_TOP); };
    const auto tabbedContainer = [this]
    { return !(new CExtDynTabControlBar)->Create("", &m_frame, AFX_IDW_DOCKBAR_TOP, WS_CHILD | CBRS_ALIGN_TOP); };
    // True only when making the floating frame throws the framework's resource exception.
    const auto floatingFrame = [this]
    { return ThrowsResourceException([this] { m_frame.CreateFloatingFrame(CBRS_ALIGN_TOP); }); };
    const auto autoHideAreas = [this] { return !CExtControlBar::InstallAutoHideAreas(&m_frame); };
    // Each case names the window class to refuse, the number of refusals expected, and a function
    // that returns true when the making failed as expected.
    const struct
    {
        const char* pszWhat;
        CString sClass;
        int nRefusals;
        std::function<bool()> fnFails;
    } cases[] = {
        {"marker windows", "Quorbis-DynDockMarker", 4,
         [&]
         {
             // Failing here must also leave the marker array empty, so no half-made set of markers
             // is handed back.
             return !g_PaintManager->CreateDockMarkerWindows(0, 5, CRect(0, 0, 400, 300), arrMarkers) &&
                    arrMarkers.GetSize() == 0;
         }},
        {"outer dock bar", "Quorbis-DockBar", 1,
         []
         {
             // A frame of its own, because m_frame already has its outer dock bars and making them
             // again would be a different path.
             CTestDockFrame frame(CTestDockFrame::Kind::PlainFrame);
             const bool bFails =
                 frame.CreateTestFrame(CRect(20, 20, 400, 300)) && !CExtControlBar::EnableFrameDocking(&frame);
             frame.DestroyWindow();
             return bFails;
         }},
        {"circle dock bar", "Quorbis-DockBar", 1,
         [this] { return ThrowsResourceException([this] { Outer(AFX_IDW_DOCKBAR_TOP)->GetCircleDockBar(1); }); }},
        {"container's nested dock bar", "Quorbis-DockBar", 1, container},
        {"tabbed container's nested dock bar", "Quorbis-DockBar", 1, tabbedContainer},
        {"container", "Quorbis-ControlBar", 1, container},
        {"tabbed container", "Quorbis-ControlBar", 1, tabbedContainer},
        {"floating frame's dock bar", "Quorbis-DockBar", 1, floatingFrame},
        {"floating frame", sFloatingFrameClass, 1, floatingFrame},
        {"auto-hide slider", "Quorbis-AutohideSlider", 1, autoHideAreas},
        {"auto-hide strip", "Quorbis-TabWindow", 1, autoHideAreas},
    };
    // Each case refuses its class in a scope of its own, so the hook is gone before the pump runs
    // deferred deletions and the heap is checked.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        {
            CRefusedWindowClass refused(c.sClass);
            ASSERT_TRUE(refused.IsHooked());
            EXPECT_TRUE(c.fnFails());
            EXPECT_EQ(refused.Refusals(), c.nRefusals);
        }
        kxgui::PumpUntilIdle();
        EXPECT_TRUE(ProcessHeapsAreSound());
    }
    // with every class made again, the frame docks and floats as before
    CExtControlBar* pOne = NewPane();
    CExtControlBar* pTwo = NewPane();
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pOne, nullptr);
    Layout();
    ASSERT_TRUE(pTwo->DockBeside(50, pOne, AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    EXPECT_TRUE(pOne->m_pDockBar->GetParent()->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    // Floating still works too, so no refused class left a broken state behind for the floating
    // frame.
    EXPECT_TRUE(pTwo->FloatAt(300, 300, CBRS_ALIGN_TOP));
    Layout();
    EXPECT_TRUE(pTwo->IsFloating());
    EXPECT_TRUE(ProcessHeapsAreSound());
}

TEST_F(ExtDockBarTest, InsertingAndRemovingCirclesRenumbers)
{
    CExtControlBar* pOne = NewPane();
    CExtControlBar* pTwo = NewPane();
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pOne, nullptr);
    // Asking for circle 2 makes it, so three circles exist before the insertion.
    Circle(2, AFX_IDW_DOCKBAR_LEFT)->DockControlBar(pTwo, nullptr);
    // A new empty circle goes in at 1, and the circles from 1 outwards move one step in, taking
    // their panes with them: 1 becomes 2 and 2 becomes 3.
    CExtDockBar::InsertCircleInFrame(&m_frame, 1);
    ExpectChainsSound(4);
    EXPECT_EQ(static_cast<CExtDockBar*>(pOne->m_pDockBar)->m_nCircleNo, 2u);
    EXPECT_EQ(static_cast<CExtDockBar*>(pTwo->m_pDockBar)->m_nCircleNo, 3u);
    EXPECT_TRUE(Circle(1, AFX_IDW_DOCKBAR_TOP)->IsRowArrayEmpty());
    // The z-order is renumbered with the circles, still grouped circle by circle from the outside
    // in.
    EXPECT_EQ(DockBarZOrder(), "0t 0b 0l 0r 1t 1b 1l 1r 2t 2b 2l 2r 3t 3b 3l 3r ");

    // the empty circle 1 goes; so does circle 2 once its pane leaves
    Circle(3, AFX_IDW_DOCKBAR_LEFT)->DockControlBar(pOne, nullptr);
    CExtDockBar::RemoveEmptyCirclesInFrame(&m_frame);
    ExpectChainsSound(2);
    EXPECT_EQ(static_cast<CExtDockBar*>(pOne->m_pDockBar)->m_nCircleNo, 1u);
    EXPECT_EQ(DockBarZOrder(), "0t 0b 0l 0r 1t 1b 1l 1r ");
    Layout();
    // pTwo was in that left dock bar first, so its row comes before the one pOne was docked into.
    EXPECT_NE(DumpDockLayout(&m_frame).find("left 59420 circle 1 CExtDockBar\n  row 59461\n  row 59460\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
}

TEST_F(ExtDockBarTest, ACircleHoldingOnlyAPlaceholderIsNotRemoved)
{
    CExtDockBar* pLeft = Circle(1, AFX_IDW_DOCKBAR_LEFT);
    ExpectChainsSound(2);
    // the place a pane of this side left behind
    pLeft->m_arrBars.Add(kxdock::PlaceholderOf(kIdPane));
    // The null entry closes the row; with it, the array has the shape IsRowArraySound accepts.
    pLeft->m_arrBars.Add(nullptr);
    ASSERT_TRUE(kxdock::IsRowArraySound(pLeft->m_arrBars));
    // A placeholder counts as content, so the circle is not empty.
    EXPECT_FALSE(pLeft->IsRowArrayEmpty());
    CExtDockBar::RemoveEmptyCirclesInFrame(&m_frame);
    ExpectChainsSound(2);
    EXPECT_EQ(Circle(1, AFX_IDW_DOCKBAR_LEFT), pLeft);

    // Only after the placeholder is taken out does the circle count as empty, and removing empty
    // circles then leaves one circle.
    ASSERT_TRUE(kxdock::RemovePlaceholder(pLeft->m_arrBars, kIdPane));
    EXPECT_TRUE(pLeft->IsRowArrayEmpty());
    CExtDockBar::RemoveEmptyCirclesInFrame(&m_frame);
    ExpectChainsSound(1);
}

TEST_F(ExtDockBarTest, RemovingEmptyCirclesDissolvesHiddenEmptyContainersAndTheirCircles)
{
    CExtControlBar* pOne = NewPane();
    CExtControlBar* pTwo = NewPane();
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pOne, nullptr);
    Layout();
    // Docking beside a pane in circle 1 makes a container that holds both panes.
    ASSERT_TRUE(pTwo->DockBeside(50, pOne, AFX_IDW_DOCKBAR_LEFT, true));
    Layout();
    auto* pContainer = static_cast<CExtDynControlBar*>(pOne->m_pDockBar->GetParent());
    ASSERT_TRUE(pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    const HWND hContainer = pContainer->m_hWnd;
    // Both panes leave while the container may not dissolve; the next
    // layout hides the container that holds nothing.
    CExtDockDynBar* pNested = pContainer->m_pNestedDockBar;
    // With the nested dock bar's layout locked, the panes can float away while the now empty
    // container stays.
    pNested->m_bLayoutLocked = true;
    ASSERT_TRUE(pOne->FloatAt(300, 300, CBRS_ALIGN_TOP));
    ASSERT_TRUE(pTwo->FloatAt(400, 300, CBRS_ALIGN_TOP));
    pNested->m_bLayoutLocked = false;
    Layout();
    ASSERT_TRUE(::IsWindow(hContainer));
    // The layout after the unlock hides the container that holds nothing rather than destroying
    // it.
    ASSERT_FALSE(pContainer->IsWindowVisible());

    CExtDockBar::RemoveEmptyCirclesInFrame(&m_frame);
    // Removing empty circles destroys a hidden container that holds nothing, and then the circle
    // it leaves empty.
    EXPECT_FALSE(::IsWindow(hContainer));
    ExpectChainsSound(1); // the circle the container emptied goes too
}

TEST_F(ExtDockBarTest, PlaceholdersOfToolBarsOnly)
{
    CExtToolControlBar* pTool = NewToolBar(120);
    CExtDockBar* pBottom = Circle(1, AFX_IDW_DOCKBAR_BOTTOM);
    pBottom->DockControlBar(pTool, nullptr);
    CExtControlBar* pPane = NewPane();
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBar(pPane, nullptr);
    Layout();

    // floating leaves the tool bar's place behind; a pane's is never kept
    m_frame.FloatControlBar(pTool, CPoint(300, 300));
    m_frame.FloatControlBar(pPane, CPoint(400, 300));
    kxgui::PumpUntilIdle();
    const std::string sFloated = DumpDockLayout(&m_frame);
    // A bracketed id in the dump marks a placeholder row.
    EXPECT_NE(sFloated.find("bottom 59422 circle 1 CExtDockBar\n  row [59480]\n"), std::string::npos) << sFloated;
    EXPECT_EQ(sFloated.find("[59460]"), std::string::npos) << sFloated;

    // the placeholder keeps circle 1 alive
    CExtDockBar::RemoveEmptyCirclesInFrame(&m_frame);
    // The bottom dock bar of circle 1 holds the placeholder, so the whole circle stays although
    // its other sides are empty.
    ExpectChainsSound(2);

    // docking the tool bar into any docked dock bar takes the placeholder away
    Outer(AFX_IDW_DOCKBAR_TOP)->DockControlBar(pTool, nullptr);
    kxgui::PumpUntilIdle();
    const std::string sDocked = DumpDockLayout(&m_frame);
    EXPECT_EQ(sDocked.find("[59480]"), std::string::npos) << sDocked;
    CExtDockBar::RemoveEmptyCirclesInFrame(&m_frame);
    ExpectChainsSound(1);
    // Every outer dock bar's row array must still have the checked shape after the placeholder
    // left.
    for (UINT nSide : kSides)
        EXPECT_TRUE(kxdock::IsRowArraySound(Outer(nSide)->m_arrBars));
}

TEST_F(ExtDockBarTest, DockingAToolBarThatFloatsAloneDoesNotReadItsDestroyedFloatingFrame)
{
    CClearedMemoryKeeper keeper;
    // Floating frames made for this frame from now on are of the clearing kind.
    m_frame.m_pFloatingFrameClass = RUNTIME_CLASS(CClearedFloatingFrame);
    CExtToolControlBar* pTool = NewToolBar(120);
    Circle(1, AFX_IDW_DOCKBAR_BOTTOM)->DockControlBar(pTool, nullptr);
    Layout();
    m_frame.FloatControlBar(pTool, CPoint(300, 300));
    kxgui::PumpUntilIdle();
    // The tool bar is alone in its floating frame, so taking it out empties the frame.
    ASSERT_TRUE(pTool->m_pDockBar->m_bFloating);
    const HWND hFloatingFrame = pTool->GetParentFrame()->m_hWnd;
    ASSERT_TRUE(pTool->GetParentFrame()->IsKindOf(RUNTIME_CLASS(CClearedFloatingFrame)));

    // Its frame goes with its last bar; a read of the old dock bar after
    // that finds it cleared.
    Outer(AFX_IDW_DOCKBAR_TOP)->DockControlBar(pTool, nullptr);
    EXPECT_FALSE(::IsWindow(hFloatingFrame));
    // Exactly one floating dock bar object was deleted.
    EXPECT_EQ(CClearedFloatDockBar::Kept().size(), 1u);
    EXPECT_EQ(pTool->m_pDockBar, Outer(AFX_IDW_DOCKBAR_TOP));
    kxgui::PumpUntilIdle();
    EXPECT_EQ(DumpDockLayout(&m_frame).find("[59480]"), std::string::npos) << DumpDockLayout(&m_frame);
}

TEST_F(ExtDockBarTest, APaneThatFloatsAloneDocksAsANewRowAfterItsReference)
{
    CClearedMemoryKeeper keeper;
    CExtControlBar* pRef = NewPane();
    CExtControlBar* pOther = NewPane();
    // Made by hand so that its floating frame is of the clearing kind. Pushed after the two
    // NewPane calls, so kIdPane + 2 is the id the next NewPane would have given.
    m_panes.push_back(std::make_unique<CClearedFramePane>());
    CExtControlBar* pPane = m_panes.back().get();
    ASSERT_TRUE(pPane->Create("Pane", &m_frame, kIdPane + 2, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    pPane->EnableDocking(CBRS_ALIGN_ANY);
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    pTop->DockControlBar(pRef, nullptr);
    pTop->DockControlBar(pOther, nullptr);
    // Each DockControlBar without a rectangle gives the pane a row of its own: rows pRef, pOther,
    // pPane.
    pTop->DockControlBar(pPane, nullptr);
    Layout();
    ASSERT_TRUE(pPane->FloatAt(400, 300, CBRS_ALIGN_TOP));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(pPane->m_pDockBar->m_bFloating);
    const HWND hFloatingFrame = pPane->GetParentFrame()->m_hWnd;

    // Docking the pane in a new row after pRef empties its floating frame, which must be gone when
    // the call returns.
    pTop->DockControlBarInNewRow(pRef, pPane, false);
    EXPECT_FALSE(::IsWindow(hFloatingFrame));
    EXPECT_EQ(pPane->m_pDockBar, pTop);
    EXPECT_TRUE(kxdock::IsRowArraySound(pTop->m_arrBars));
    Layout();
    const std::string sLayout = DumpDockLayout(&m_frame);
    // The pane's new row lies right after pRef's, ahead of pOther's.
    EXPECT_NE(sLayout.find("top 59419 circle 1 CExtDockBar\n  row 59460\n  row 59462\n  row 59461\n"),
              std::string::npos)
        << sLayout;
}

TEST_F(ExtDockBarTest, DestroyedDockBarLeavesItsBarsAlive)
{
    CExtControlBar* pPane = NewPane();
    CExtDockBar* pLeft = Circle(1, AFX_IDW_DOCKBAR_LEFT);
    pLeft->DockControlBar(pPane, nullptr);
    // Destroying the dock bar must not destroy the bars it holds.
    pLeft->DestroyCircleDockBar();
    ASSERT_TRUE(::IsWindow(pPane->m_hWnd));
    // The pane is handed back to the frame and no longer counts as docked anywhere.
    EXPECT_EQ(pPane->GetParent(), &m_frame);
    EXPECT_EQ(pPane->m_pDockBar, nullptr);
    // The outer dock bar no longer links to the destroyed circle.
    EXPECT_EQ(Outer(AFX_IDW_DOCKBAR_LEFT)->m_pDockBarInner, nullptr);
}

// A dock bar whose own message map sees the messages the dock bar answers
// without a frame, then lets the dock bar's handlers run.
class CWatchingDockBar : public CExtDockBar
{
public:
    // Each handler counts its message and then calls the dock bar's own handler, so the dock bar
    // behaves as it would without this class.
    CWatchingDockBar() : CExtDockBar(0) {}
    int m_nErase = 0, m_nNcCalcSize = 0, m_nNcPaint = 0, m_nIdleUpdate = 0, m_nDestroy = 0;
    BOOL m_bErased = FALSE;
    bool m_bTipsWhenCreated = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Read before the base OnCreate runs, so this shows whether the tooltip flag was already
        // set by creation itself.
        m_bTipsWhenCreated = (m_nFlags & WF_TOOLTIPS) != 0;
        return CExtDockBar::OnCreate(lpcs);
    }
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        ++m_nErase;
        m_bErased = CExtDockBar::OnEraseBkgnd(pDC);
        return m_bErased;
    }
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
    {
        ++m_nNcCalcSize;
        CExtDockBar::OnNcCalcSize(bCalcValidRects, lpncsp);
    }
    afx_msg void OnNcPaint()
    {
        ++m_nNcPaint;
        CExtDockBar::OnNcPaint();
    }
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
    {
        ++m_nIdleUpdate;
        return CExtDockBar::OnIdleUpdateCmdUI(wParam, lParam);
    }
    afx_msg void OnDestroy()
    {
        ++m_nDestroy;
        CExtDockBar::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

// Unlisted messages go on to CExtDockBar's message map, the base named here.
BEGIN_MESSAGE_MAP(CWatchingDockBar, CExtDockBar)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(ExtDockBarTest, ADerivedDockBarsMessageMapSeesWhatTheDockBarAnswers)
{
    CWnd host;
    // A plain popup window hosts the dock bar, so no frame answers any of its messages.
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 240), nullptr, 0));
    CWatchingDockBar dockBar;
    ASSERT_TRUE(dockBar.Create(&host, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT));
    // Creation already sends these messages, so they are counted from zero. WM_IDLEUPDATECMDUI is
    // expected exactly once, from the explicit send below.
    dockBar.m_nErase = dockBar.m_nNcCalcSize = dockBar.m_nNcPaint = 0;

    // SWP_FRAMECHANGED makes Windows recompute the non-client area, which sends WM_NCCALCSIZE.
    dockBar.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // RDW_FRAME with RDW_UPDATENOW and RDW_ERASENOW makes the non-client paint and the erase
    // happen within this call.
    dockBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASENOW);
    dockBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_GE(dockBar.m_nNcCalcSize, 1);
    EXPECT_GE(dockBar.m_nNcPaint, 1);
    EXPECT_GE(dockBar.m_nErase, 1);
    // TRUE from the erase handler means the background counts as done, with the theme painting the
    // whole bar.
    EXPECT_TRUE(dockBar.m_bErased) << "nothing erased, the theme paints it all";
    EXPECT_EQ(dockBar.m_nIdleUpdate, 1);
    CRect rcWindow, rcClient;
    dockBar.GetWindowRect(&rcWindow);
    dockBar.GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.Size(), rcWindow.Size()) << "no non-client area";

    host.DestroyWindow();
    // The child dock bar is destroyed with its host. The C++ object on the stack outlives its
    // window and is destroyed at the end of the test.
    EXPECT_EQ(dockBar.m_nDestroy, 1);
}

TEST_F(ExtDockBarTest, ADerivedDockBarIsCreatedWithItsToolTipsOn)
{
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 240), nullptr, 0));
    CWatchingDockBar dockBar;
    ASSERT_TRUE(dockBar.Create(&host, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT));
    EXPECT_TRUE(dockBar.m_bTipsWhenCreated);
    host.DestroyWindow();
}

TEST_F(ExtDockBarTest, ABarTakenOutOfItsDockBarCanBeDockedBackIntoIt)
{
    CExtControlBar* pPanes[] = {NewPane(), NewPane()};
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    for (CExtControlBar* p : pPanes)
        pTop->DockControlBar(p, nullptr);
    // Removed outright, without docking it anywhere else.
    ASSERT_TRUE(pTop->RemoveControlBar(pPanes[0], -1, -1, false));
    // no longer docked there, so docking it there again is no "nothing to do"
    EXPECT_EQ(pPanes[0]->m_pDockBar, nullptr);
    pTop->DockControlBar(pPanes[0], nullptr);
    // Docked again, the pane goes after the pane that stayed.
    EXPECT_GT(pTop->FindBar(pPanes[0]), pTop->FindBar(pPanes[1]));
    EXPECT_TRUE(kxdock::IsRowArraySound(pTop->m_arrBars));
}

TEST_F(ExtDockBarTest, ADestroyedDockBarLeavesTheBarsOfItsContainersAliveToo)
{
    CExtControlBar* pPanes[] = {NewPane(), NewPane()};
    CExtDockBar* pLeft = Circle(1, AFX_IDW_DOCKBAR_LEFT);
    pLeft->DockControlBar(pPanes[0], nullptr);
    Layout();
    // Docking beside the pane on its top side makes a container that holds both panes.
    ASSERT_TRUE(pPanes[1]->DockBeside(50, pPanes[0], AFX_IDW_DOCKBAR_TOP, true));
    Layout();
    CWnd* pContainer = pPanes[0]->m_pDockBar->GetParent();
    ASSERT_TRUE(pContainer->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)));
    // Both panes must survive, although they sit one level down in the container's nested dock
    // bar.
    pLeft->DestroyCircleDockBar();
    for (CExtControlBar* pPane : pPanes)
    {
        ASSERT_TRUE(::IsWindow(pPane->m_hWnd));
        EXPECT_EQ(pPane->GetParent(), &m_frame);
        EXPECT_EQ(pPane->m_pDockBar, nullptr);
    }
}

TEST_F(ExtDockBarTest, OuterRowsKeepToolBarsApartAndPaintTheTheme)
{
    CExtDockBar* pOuterTop = Outer(AFX_IDW_DOCKBAR_TOP);
    CExtToolControlBar* pTools[] = {NewToolBar(120), NewToolBar(90)};
    for (CExtToolControlBar* p : pTools)
        pOuterTop->DockControlBarAtEdge(p, false);
    CExtControlBar* pPanes[] = {NewPane(200, 80), NewPane(200, 80), NewPane(150, 120), NewPane(150, 120)};
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBarAtEdge(pPanes[0], false);
    Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBarAtEdge(pPanes[1], false);
    Circle(2, AFX_IDW_DOCKBAR_LEFT)->DockControlBar(pPanes[2], nullptr);
    Circle(1, AFX_IDW_DOCKBAR_RIGHT)->DockControlBar(pPanes[3], nullptr);
    Layout();
    CRect rc0, rc1;
    pTools[0]->GetWindowRect(&rc0);
    pTools[1]->GetWindowRect(&rc1);
    pOuterTop->ScreenToClient(&rc0);
    pOuterTop->ScreenToClient(&rc1);
    EXPECT_EQ(rc0, CRect(0, 0, 120, 26));
    // The second tool bar starts where the first ends, at 120, and keeps its 90, so the row is 210
    // long.
    EXPECT_EQ(rc1, CRect(120, 0, 210, 26));

    for (int nTheme : {0, 1})
    {
        SCOPED_TRACE(ExtTestThemeName(nTheme));
        // Each theme is installed in turn; TearDown replaces the last one.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        // Brings the frame to the front before the screen is captured.
        m_frame.SetForegroundWindow();
        m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_frame.m_hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        kxgui::SaveArtifact(shot, std::string("docking-circles-") + ExtTestThemeName(nTheme) + ".png");

        // the free area right of the tool bars shows the theme's dock-bar colour
        CRect rcDock;
        pOuterTop->GetClientRect(&rcDock);
        // Filled with a colour the theme is unlikely to use, so an area PaintDockBarClientArea
        // leaves unpainted shows up as a mismatch.
        kxgui::DibCanvas canvas(rcDock.Width(), rcDock.Height(), RGB(1, 2, 3));
        CDC dc;
        dc.Attach(canvas.Dc());
        g_PaintManager->PaintDockBarClientArea(dc, rcDock, pOuterTop, 0);
        dc.Detach();
        // 20 pixels from the dock bar's right end, well past the 210 the tool bars take, at half
        // its height: a point that only the dock bar paints.
        const CPoint ptProbe(rcDock.right - 20, rcDock.Height() / 2);
        CPoint ptFrame = ptProbe;
        // The probe is turned from dock bar client to frame client coordinates, the coordinates of
        // the captured frame image.
        pOuterTop->ClientToScreen(&ptFrame);
        m_frame.ScreenToClient(&ptFrame);
        EXPECT_EQ(shot.At(ptFrame.x, ptFrame.y), canvas.Pixels().At(ptProbe.x, ptProbe.y));
    }
}

TEST_F(ExtDockBarTest, DockingAtTheEdge)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CExtDockBar* pBottom = Circle(1, AFX_IDW_DOCKBAR_BOTTOM);
    CExtControlBar* pA = NewPane();
    CExtControlBar* pB = NewPane();
    CExtControlBar* pC = NewPane();
    pTop->DockControlBar(pA, nullptr);
    pBottom->DockControlBar(pB, nullptr);
    pBottom->DockControlBar(pC, nullptr);
    const std::string sBefore = DumpDockLayout(&m_frame);
    // already first: nothing changes, whatever the side
    pTop->DockControlBarAtEdge(pA, true);
    pTop->DockControlBarAtEdge(pA, false);
    EXPECT_EQ(DumpDockLayout(&m_frame), sBefore);
    // from another dock bar: into the last row
    pTop->DockControlBarAtEdge(pB, false);
    EXPECT_NE(DumpDockLayout(&m_frame).find("top 59419 circle 1 CExtDockBar\n  row 59460 59461\n"), std::string::npos)
        << DumpDockLayout(&m_frame);
    // within the dock bar: a new last row; innermost on a bottom dock bar: its first row
    pTop->DockControlBarAtEdge(pB, false);
    EXPECT_NE(DumpDockLayout(&m_frame).find("top 59419 circle 1 CExtDockBar\n  row 59460\n  row 59461\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    pBottom->DockControlBarAtEdge(pA, true);
    EXPECT_NE(DumpDockLayout(&m_frame).find("bottom 59422 circle 1 CExtDockBar\n  row 59460\n  row 59462\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    for (CExtDockBar* p : {pTop, pBottom})
        EXPECT_TRUE(kxdock::IsRowArraySound(p->m_arrBars));

    // the inner edge lies along the dock bar's side facing the client area
    Layout();
    CRect rcTop;
    pTop->GetWindowRect(&rcTop);
    // For a top dock bar, that side is its bottom: a rectangle of zero height along the bottom of
    // the window rectangle.
    EXPECT_EQ(pTop->m_rcInnerEdge, CRect(rcTop.left, rcTop.bottom, rcTop.right, rcTop.bottom));
}

TEST_F(ExtDockBarTest, ToolBarsWrapWherePanesStay)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CRect rcClient;
    m_frame.GetClientRect(&rcClient);
    // The first tool bar is as long as the client area, so nothing fits after it in its row.
    CExtToolControlBar* pFirst = NewToolBar(rcClient.Width());
    CExtToolControlBar* pSecond = NewToolBar(300);
    CExtToolControlBar* pAlone = NewToolBar(rcClient.Width() + 200);
    pTop->DockControlBar(pFirst, nullptr);
    // Docked at the edge, the second would start past the end beside the first, so it wraps into a
    // row of its own.
    pTop->DockControlBarAtEdge(pSecond, false);
    pTop->DockControlBar(pAlone, nullptr);
    Layout();
    // the second starts past the end beside the first: a row of its own; a bar
    // right after a row end stays, cut at the dock bar's end
    EXPECT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59480\n  row 59481\n  row 59482\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    // The third is longer than the dock bar; alone in its row it is cut to the client width.
    EXPECT_EQ(Extent(pAlone), rcClient.Width());
}

TEST_F(ExtDockBarTest, AToolBarThatWrapsKeepsItsCutAtTheDockBarsEnd)
{
    CExtDockBar* pTop = Circle(1, AFX_IDW_DOCKBAR_TOP);
    CRect rcClient;
    m_frame.GetClientRect(&rcClient);
    CExtToolControlBar* pFirst = NewToolBar(rcClient.Width());
    CExtToolControlBar* pLong = NewToolBar(rcClient.Width() + 200);
    pTop->DockControlBar(pFirst, nullptr);
    // Docked at the edge, the long bar would share the first one's row; it wraps into its own row
    // instead.
    pTop->DockControlBarAtEdge(pLong, false);
    Layout();
    // the long one shares the first one's row, wraps into a row of its own
    // and is cut there at the dock bar's end
    EXPECT_NE(DumpDockLayout(&m_frame).find("circle 1 CExtDockBar\n  row 59480\n  row 59481\n"), std::string::npos)
        << DumpDockLayout(&m_frame);
    EXPECT_EQ(Extent(pLong), rcClient.Width());
}

TEST_F(ExtDockBarTest, BarsMenuListsToolBarsAndPanesApart)
{
    // The command manager needs a profile for the frame before the menu can carry the bars'
    // commands; it is detached at the end.
    ASSERT_TRUE(g_CmdManager->SetupProfile("dock-bar-test", m_frame.m_hWnd));
    CExtDockBar* pOuterTop = Outer(AFX_IDW_DOCKBAR_TOP);
    for (CExtToolControlBar* p : {NewToolBar(120), NewToolBar(90)})
        pOuterTop->DockControlBarAtEdge(p, false);
    for (CExtControlBar* p : {NewPane(), NewPane()})
        Circle(1, AFX_IDW_DOCKBAR_TOP)->DockControlBarAtEdge(p, false);
    Layout();

    // Makes the menu the frame's, fills it, and checks the two notifications sent to the frame:
    // the first before filling and the second, with bPostNotification set, after.
    auto fill = [&](CExtPopupMenuWnd& menu)
    {
        HMENU hEmpty = ::CreatePopupMenu();
        // An empty menu handle gives the popup menu the frame as the window its commands go to,
        // with no items of its own.
        menu.UpdateFromMenuHandle(m_frame.m_hWnd, hEmpty, false); // the frame receives the commands
        ::DestroyMenu(hEmpty);
        m_frame.m_arrPopupMenuEvents.clear();
        EXPECT_TRUE(CExtDockBar::FillBarsPopupMenu(&m_frame, &menu, 0, pOuterTop, WM_CONTEXTMENU, 0));
        ASSERT_EQ(m_frame.m_arrPopupMenuEvents.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[i].nEventType, 0);
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[i].pPopupMenu, &menu);
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[i].hWndSource, pOuterTop->m_hWnd);
            EXPECT_EQ(m_frame.m_arrPopupMenuEvents[i].bPostNotification, i == 1);
        }
    };

    // a frame that answers builds the menu itself
    CExtPopupMenuWnd handled;
    fill(handled);
    // The default test frame answers the first notification, so the dock bar adds no items and the
    // menu stays empty.
    EXPECT_EQ(handled.ItemGetCount(), 0);

    // A plain frame leaves the first notification unanswered, so the dock bar fills the menu
    // itself.
    m_frame.m_kind = CTestDockFrame::Kind::PlainFrame;
    CExtPopupMenuWnd menu;
    fill(menu);
    std::string sItems;
    for (int i = 0; i < menu.ItemGetCount(); ++i)
        sItems +=
            menu.GetItemAt(i).IsSeparator() ? std::string("- ") : std::to_string(menu.GetItemAt(i).GetCmdID()) + " ";
    // Tool bars first, then a separator, then the panes, each listed by id in the order they were
    // made.
    ASSERT_EQ(sItems, "59480 59481 - 59460 59461 ");
    // An item's text is the window name the bar was created with.
    EXPECT_STREQ(static_cast<LPCTSTR>(menu.GetItemAt(0).GetText()), "Tools");

    // a right click on the dock bar's free area shows the menu there
    m_frame.m_arrPopupMenuEvents.clear();
    CRect rcDock;
    pOuterTop->GetClientRect(&rcDock);
    // x = 260 lies past the 210 the tool bars take, on the dock bar's free area.
    const CPoint ptClick(260, rcDock.CenterPoint().y);
    const int nAnimation = g_nDefaultAnimationKind;
    // With animation off and rarely used items not collapsed, the menu shows all its items at
    // once; both globals are restored afterwards.
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    const bool bCollapse = CExtPopupMenuWnd::g_bCollapseRarelyUsed;
    CExtPopupMenuWnd::g_bCollapseRarelyUsed = false;
    pOuterTop->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(ptClick.x, ptClick.y));
    kxgui::PumpUntilIdle();
    ASSERT_EQ(m_frame.m_arrPopupMenuEvents.size(), 2u);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nEventType, 0);
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].hWndSource, pOuterTop->m_hWnd);
    // A right button release on the free area is handled as a context menu request.
    EXPECT_EQ(m_frame.m_arrPopupMenuEvents[0].nSourceMessage, static_cast<UINT>(WM_CONTEXTMENU));
    ASSERT_TRUE(IsPopupTrackingActive());
    CExtPopupMenuWnd* pShown = CExtPopupMenuTracker::Instance().GetTopPopup();
    ASSERT_NE(pShown, nullptr);
    // Two tool bars, a separator and two panes.
    EXPECT_EQ(pShown->ItemGetCount(), 5);
    CRect rcMenu;
    pShown->GetWindowRect(&rcMenu);
    CPoint ptScreen = ptClick;
    pOuterTop->ClientToScreen(&ptScreen);
    // The menu's top-left corner is at the click point in screen coordinates.
    EXPECT_EQ(rcMenu.TopLeft(), ptScreen);
    pShown->UpdateWindow();
    kxgui::SaveArtifact(kxgui::CaptureScreen(pShown->m_hWnd, false), "docking-bars-menu.png");
    CloseActivePopupTree();
    g_nDefaultAnimationKind = nAnimation;
    CExtPopupMenuWnd::g_bCollapseRarelyUsed = bCollapse;
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
}

TEST_F(ExtDockBarTest, ACancelModeLeavesTheBarsMenuShownWhileTheApplicationIsInHelpMode)
{
    // Constructing the application object makes it the current one, whose m_bHelpMode the test
    // switches.
    CWinApp app("Kestrelux");
    ASSERT_TRUE(g_CmdManager->SetupProfile("dock-bar-test", m_frame.m_hWnd));
    m_frame.m_kind = CTestDockFrame::Kind::PlainFrame;
    CExtDockBar* pOuterTop = Outer(AFX_IDW_DOCKBAR_TOP);
    pOuterTop->DockControlBarAtEdge(NewToolBar(120), false);
    Layout();
    const int nAnimation = g_nDefaultAnimationKind;
    g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
    CRect rcDock;
    pOuterTop->GetClientRect(&rcDock);
    pOuterTop->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(260, rcDock.CenterPoint().y));
    kxgui::PumpUntilIdle();
    ASSERT_TRUE(IsPopupTrackingActive()) << "the bars menu of the dock bar's free area";

    app.m_bHelpMode = TRUE;
    // While help mode is on, a cancel-mode message leaves the bars menu shown.
    pOuterTop->SendMessage(WM_CANCELMODE);
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(IsPopupTrackingActive()) << "closed while the application waits for a help click";

    app.m_bHelpMode = FALSE;
    // With help mode off, the same message closes the menu.
    pOuterTop->SendMessage(WM_CANCELMODE);
    kxgui::PumpUntilIdle();
    EXPECT_FALSE(IsPopupTrackingActive());
    CloseActivePopupTree();
    g_nDefaultAnimationKind = nAnimation;
    kxgui::PumpUntilIdle();
    g_CmdManager->DetachWindowFromProfile(m_frame.m_hWnd, true);
}

TEST_F(ExtDockBarTest, AMenuTheFrameBuiltItselfLosesItsDoubledAndTrailingSeparators)
{
    CExtPopupMenuWnd menu;
    // An empty menu handle ties the menu to the frame without adding items.
    HMENU hEmpty = ::CreatePopupMenu();
    menu.UpdateFromMenuHandle(m_frame.m_hWnd, hEmpty, false);
    ::DestroyMenu(hEmpty);
    ASSERT_TRUE(menu.ItemInsertCommand(101, -1, "One"));
    ASSERT_TRUE(menu.ItemInsert(CExtPopupMenuWnd::CMD_SEPARATOR));
    ASSERT_TRUE(menu.ItemInsert(CExtPopupMenuWnd::CMD_SEPARATOR));
    ASSERT_TRUE(menu.ItemInsertCommand(102, -1, "Two"));
    ASSERT_TRUE(menu.ItemInsert(CExtPopupMenuWnd::CMD_SEPARATOR));
    // the main frame answers the first notification: the menu is its own
    EXPECT_TRUE(CExtDockBar::FillBarsPopupMenu(&m_frame, &menu, 0, Outer(AFX_IDW_DOCKBAR_TOP), WM_CONTEXTMENU, 0));
    ASSERT_EQ(m_frame.m_arrPopupMenuEvents.size(), 2u);
    std::string sItems;
    for (int i = 0; i < menu.ItemGetCount(); ++i)
        sItems +=
            menu.GetItemAt(i).IsSeparator() ? std::string("- ") : std::to_string(menu.GetItemAt(i).GetCmdID()) + " ";
    // One, a single separator, Two.
    EXPECT_EQ(sItems, "101 - 102 ");
}

TEST_F(ExtDockBarTest, TheOuterDockBarOffersTheStepsOfItsRowLayout)
{
    CExtDockOuterBar* pOuterTop = static_cast<CExtDockOuterBar*>(Outer(AFX_IDW_DOCKBAR_TOP));
    CExtToolControlBar* pTools[] = {NewToolBar(100), NewToolBar(100), NewToolBar(100)};
    for (CExtToolControlBar* p : pTools)
        pOuterTop->DockControlBarAtEdge(p, false);
    Layout();
    kxdock::OuterRowItems items;
    for (CExtToolControlBar* p : pTools)
    {
        // 1000 by 26 is the extent given to each item; the rectangles below then start each item
        // where its bar actually lies.
        CExtDockOuterBar::OuterLayoutItemData item = CExtDockOuterBar::MakeItem(p, CSize(1000, 26));
        CRect rc;
        p->GetWindowRect(&rc);
        pOuterTop->ScreenToClient(&rc);
        // Both the current and the calculated rectangle start at the bar's real place: 0, 100 and
        // 200 in the dock bar.
        item.m_rcCurrent = item.m_rcCalc = rc;
        items.Add(item);
    }
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        EXPECT_EQ(items[i].m_pBar->GetDlgCtrlID(), pTools[i]->GetDlgCtrlID());
    // pushed along a row 400 long they stop at its end
    EXPECT_EQ(CExtDockOuterBar::ShiftRowItems(true, items, 0, 2, 70, 400), 70);
    EXPECT_EQ(items[2].m_rcCalc.left, 270);
    // The last item ends at 370, so only 30 of the 100 fit before 400; the shift stops there and
    // reports 30.
    EXPECT_EQ(CExtDockOuterBar::ShiftRowItems(true, items, 0, 2, 100, 400), 30);
    EXPECT_EQ(items[2].m_rcCalc.right, 400);
    // the first is pushed back to its place at the row's start; the second
    // slides toward its own into the room that leaves, up to the first
    CExtControlBar::OuterPositionData_t pos;
    pos.m_nOrder = 1;
    pos.m_rcBar = CRect(0, 0, 100, 26);
    pos.m_nExtentH = 100;
    // After both shifts the items start at 100, 200 and 300. Moving the first back to its
    // preferred 0 leaves the second where it is, at 200.
    CExtDockOuterBar::MoveItemToPreferred(true, items, items[0], 0, &pos, 400);
    EXPECT_EQ(items[0].m_rcCalc.left, 0);
    EXPECT_EQ(items[1].m_rcCalc.left, 200);
    pos.m_rcBar = CRect(50, 0, 150, 26);
    // The second item prefers 50 but slides only as far as the first item's end at 100.
    CExtDockOuterBar::SlideItemToPreferred(true, items, items[1], 1, &pos, 400);
    EXPECT_EQ(items[1].m_rcCalc.left, 100) << "stopped by the first";
    // 300 long in 250: the row is fitted by shrinking from its end
    bool bSingleRow = true, bCompressed = false;
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
    {
        items[i].m_rcCalc = CRect(static_cast<int>(i) * 100, 0, static_cast<int>(i) * 100 + 100, 26);
        items[i].m_sizeMin = CSize(40, 26);
    }
    // Three 100-long items in 250 with minima of 40: shrinking from the end brings the last item's
    // right edge to 250, and the row stays a single row.
    EXPECT_TRUE(CExtDockOuterBar::FitRowSegment(items, 0, 2, 250, true, &bSingleRow, &bCompressed));
    EXPECT_EQ(items[2].m_rcCalc.right, 250);
    EXPECT_TRUE(bSingleRow);
    CArray<int, int> order;
    CExtDockOuterBar::BuildRowOrder(true, order, items, true, 0, -1);
    EXPECT_EQ(order.GetSize(), 3);
    // Only called; the items all have the same thickness of 26 already.
    CExtDockOuterBar::EqualizeRowThickness(true, items, 0, 2);
}

TEST_F(ExtDockBarTest, DraggingAToolBarForwardUsesTheFreeRoomThenPushesUpToTheRowsEnd)
{
    auto* pOuterTop = static_cast<CExtDockOuterBar*>(Outer(AFX_IDW_DOCKBAR_TOP));
    CExtToolControlBar* pTools[] = {NewToolBar(100), NewToolBar(100), NewToolBar(100)};
    for (CExtToolControlBar* p : pTools)
        pOuterTop->DockControlBarAtEdge(p, false);
    Layout();
    CRect rcClient;
    pOuterTop->GetClientRect(&rcClient);
    // The three 100-long bars lie at 0, 100 and 200, with free room after the last.
    ASSERT_EQ(RectInDockBar(pTools[2]).left, 200);

    struct Step
    {
        int nBar, nDelta;
        int nStarts[3];
    } steps[] = {
        {2, 100, {0, 100, 300}},                                    // the last bar into the free room
        {1, 50, {0, 150, 300}},                                     // into the gap before the last: it stays
        {1, 200, {0, 350, 450}},                                    // further: the last is pushed ahead
        {1, 5000, {0, rcClient.right - 200, rcClient.right - 100}}, // both stop at the row's end
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "bar " << step.nBar << " by " << step.nDelta);
        bool bResized = true;
        // A bar with room to move is moved, so bResized must come back false.
        pOuterTop->MoveBarInRow(pTools[step.nBar], step.nDelta, &bResized);
        EXPECT_FALSE(bResized);
        Layout();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(RectInDockBar(pTools[i]).left, step.nStarts[i]) << "bar " << i;
            EXPECT_EQ(RectInDockBar(pTools[i]).Width(), 100) << "bar " << i;
        }
    }
}

TEST_F(ExtDockBarTest, DraggingABarOfAFullRowChangesItsLengthInstead)
{
    auto* pOuterTop = static_cast<CExtDockOuterBar*>(Outer(AFX_IDW_DOCKBAR_TOP));
    CRect rcClient;
    pOuterTop->GetClientRect(&rcClient);
    // Three bars of half the width each need one and a half widths, so the row must compress them
    // to fit.
    const int nLength = rcClient.Width() / 2;
    CShrinkingToolBar* pTools[] = {NewShrinkingToolBar(nLength, 40), NewShrinkingToolBar(nLength, 40),
                                   NewShrinkingToolBar(nLength, 40)};
    for (CShrinkingToolBar* p : pTools)
        pOuterTop->DockControlBarAtEdge(p, false);
    Layout();
    int nSum = 0;
    for (CShrinkingToolBar* p : pTools)
    {
        EXPECT_EQ(RectInDockBar(p).top, 0) << "one row";
        nSum += RectInDockBar(p).Width();
    }
    ASSERT_EQ(nSum, rcClient.Width()) << "the row is full";
    // The calculated length caps how long dragging can make the bar; the minimal length is the
    // floor it can be shrunk to.
    const CSize sizeCalc = CExtDockOuterBar::MakeItem(pTools[1], rcClient.Size()).m_sizeCalc;
    const int nMinimal = CExtDockOuterBar::MakeItem(pTools[1], rcClient.Size()).m_sizeMin.cx;
    const int nBefore[] = {RectInDockBar(pTools[0]).Width(), RectInDockBar(pTools[1]).Width(),
                           RectInDockBar(pTools[2]).Width()};
    // The test needs room for 30 more below the calculated length, or the first drag would be
    // capped.
    ASSERT_LE(nBefore[1] + 30, sizeCalc.cx);

    // backward by 30: 30 longer, taken from the others
    bool bResized = false;
    // In a full row, a backward drag of the middle bar does not move it but lengthens it by 30,
    // taken from the others.
    pOuterTop->MoveBarInRow(pTools[1], -30, &bResized);
    EXPECT_TRUE(bResized);
    EXPECT_EQ(pTools[1]->GetOuterPosition()->m_nExtentH, nBefore[1] + 30);
    EXPECT_EQ(pTools[1]->GetOuterPosition()->m_nOrder, 1u) << "the dragged bar is the most recent";
    Layout();
    EXPECT_EQ(RectInDockBar(pTools[1]).Width(), nBefore[1] + 30);
    // The other two lose exactly the 30 between them, and the row still ends at the dock bar's
    // end.
    EXPECT_EQ(RectInDockBar(pTools[0]).Width() + RectInDockBar(pTools[2]).Width(), nBefore[0] + nBefore[2] - 30);
    EXPECT_EQ(RectInDockBar(pTools[2]).right, rcClient.right);

    // never longer than its calculated length
    pOuterTop->MoveBarInRow(pTools[1], -5000, &bResized);
    EXPECT_TRUE(bResized);
    EXPECT_EQ(pTools[1]->GetOuterPosition()->m_nExtentH, sizeCalc.cx);

    // forward: shorter, down to its minimal length
    Layout();
    const int nLonger = RectInDockBar(pTools[1]).Width();
    pOuterTop->MoveBarInRow(pTools[1], 20, &bResized);
    EXPECT_TRUE(bResized);
    EXPECT_EQ(pTools[1]->GetOuterPosition()->m_nExtentH, nLonger - 20);
    Layout();
    pOuterTop->MoveBarInRow(pTools[1], 5000, &bResized);
    EXPECT_TRUE(bResized);
    // A very long forward drag stops at the minimal length.
    EXPECT_EQ(pTools[1]->GetOuterPosition()->m_nExtentH, nMinimal);

    // the row's first bar is moved, not resized
    pOuterTop->MoveBarInRow(pTools[0], -30, &bResized);
    // The first bar of the row has nothing before it to take room from, so a drag moves it.
    EXPECT_FALSE(bResized);
}

TEST_F(ExtDockBarTest, AWholeRowBarSpansTheDockBarAndSyncingBarsShareTheirThickness)
{
    auto* pOuterTop = static_cast<CExtDockOuterBar*>(Outer(AFX_IDW_DOCKBAR_TOP));
    CRowToolBar* pBars[3];
    const int nThickness[] = {26, 26, 40};
    for (int i = 0; i < 3; ++i)
    {
        auto pOwned = std::make_unique<CRowToolBar>();
        pBars[i] = pOwned.get();
        m_tools.push_back(std::move(pOwned));
        ASSERT_TRUE(pBars[i]->Create("Tools", &m_frame, kIdTool + i, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        pBars[i]->EnableDocking(CBRS_ALIGN_ANY);
        pBars[i]->m_sizeDockedH = CSize(120, nThickness[i]);
    }
    pBars[0]->m_bWholeRow = true;
    pBars[1]->m_bSyncs = pBars[2]->m_bSyncs = true;
    // the two syncing bars share the first row, the whole-row bar has the second
    for (CRowToolBar* p : {pBars[1], pBars[2], pBars[0], pBars[0]})
        pOuterTop->DockControlBarAtEdge(p, false);
    Layout();
    ASSERT_NE(DumpDockLayout(&m_frame).find("top 59419 circle 0 CExtDockOuterBar\n  row 59481 59482\n  row 59480\n"),
              std::string::npos)
        << DumpDockLayout(&m_frame);
    CRect rcClient;
    pOuterTop->GetClientRect(&rcClient);
    EXPECT_EQ(RectInDockBar(pBars[0]).Width(), rcClient.Width());
    EXPECT_EQ(RectInDockBar(pBars[1]).top, RectInDockBar(pBars[2]).top) << "one row";
    // Both syncing bars take the thickness of the thicker one, 40, while the 26-thick one keeps
    // its length of 120.
    EXPECT_EQ(RectInDockBar(pBars[1]).Height(), 40);
    EXPECT_EQ(RectInDockBar(pBars[2]).Height(), 40);
    EXPECT_EQ(RectInDockBar(pBars[1]).Width(), 120);
}

TEST_F(ExtDockBarTest, ABarMovedIntoARowWithoutRoomForItStaysWhereItWas)
{
    auto* pOuterTop = static_cast<CExtDockOuterBar*>(Outer(AFX_IDW_DOCKBAR_TOP));
    CRect rcClient;
    pOuterTop->GetClientRect(&rcClient);
    // The wide bar cannot shrink, so its row has just 100 pixels left.
    CShrinkingToolBar* pWide = NewShrinkingToolBar(rcClient.Width() - 100, rcClient.Width() - 100);
    CShrinkingToolBar* pMoved = NewShrinkingToolBar(150, 120);
    CShrinkingToolBar* pSmall = NewShrinkingToolBar(150, 80);
    pOuterTop->DockControlBarAtEdge(pWide, false);
    pOuterTop->DockControlBarAtEdge(pMoved, false);
    Layout();
    // 150 more does not fit beside the wide bar, so the second bar starts a row of its own.
    ASSERT_GT(RectInDockBar(pMoved).top, RectInDockBar(pWide).top) << "the second bar has a row of its own";
    const std::string sBefore = DumpDockLayout(&m_frame);
    const CRect rcBefore = RectInDockBar(pMoved);

    CArray<CControlBar*, CControlBar*> row;
    row.Add(pWide);
    // The bar needs at least 120 and only 100 are left, so it is not inserted, and nothing in the
    // layout or its rectangle changes.
    EXPECT_FALSE(pOuterTop->InsertBarIntoRow(pMoved, row, 0)) << "100 pixels left, 120 needed";
    EXPECT_EQ(DumpDockLayout(&m_frame), sBefore);
    EXPECT_EQ(RectInDockBar(pMoved), rcBefore);

    // a bar that needs less than the room left joins the row after its last bar
    pOuterTop->DockControlBarAtEdge(pSmall, false);
    Layout();
    // A minimum of 80 fits in the 100 left. An insertion index past the row's end puts the bar
    // after the row's last bar.
    EXPECT_TRUE(pOuterTop->InsertBarIntoRow(pSmall, row, 5000));
    EXPECT_EQ(pOuterTop->FindBar(pSmall), pOuterTop->FindBar(pWide) + 1);
    EXPECT_EQ(RectInDockBar(pSmall).top, RectInDockBar(pWide).top);
    EXPECT_TRUE(kxdock::IsRowArraySound(pOuterTop->m_arrBars));
}

// A framework dock bar of an application's own that learns of every bar
// taken out of it.
class CCountingDockBar : public CDockBar
{
public:
    // Counts every removal and then lets CDockBar remove the bar as usual.
    BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0) override
    {
        ++m_nRemoved;
        return CDockBar::RemoveControlBar(pBar, nPosExclude, nAddPlaceHolder);
    }
    int m_nRemoved = 0;
};

TEST_F(ExtDockBarTest, ABarDockedAwayFromAFrameworkDockBarLeavesItThroughItsOwnRemoval)
{
    CCountingDockBar dockBar;
    // A plain framework dock bar with an id of none of the frame's sides.
    ASSERT_TRUE(dockBar.Create(&m_frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_CONTROLBAR_FIRST + 40));
    CExtToolControlBar* pTool = NewToolBar(100);
    dockBar.DockControlBar(pTool, nullptr);
    // A CDockBar's bar array starts with a null entry at index 0, so a docked bar is found above
    // 0.
    ASSERT_GT(dockBar.FindBar(pTool), 0);
    dockBar.m_nRemoved = 0;
    // Docking into the outer top must take the bar out of the framework dock bar through that dock
    // bar's own RemoveControlBar, exactly once.
    Outer(AFX_IDW_DOCKBAR_TOP)->DockControlBar(pTool, nullptr, false);
    EXPECT_EQ(dockBar.m_nRemoved, 1);
    EXPECT_EQ(dockBar.FindBar(pTool), -1);
    EXPECT_GT(Outer(AFX_IDW_DOCKBAR_TOP)->FindBar(pTool), 0);
    EXPECT_EQ(pTool->m_pDockBar, Outer(AFX_IDW_DOCKBAR_TOP));
    // The window goes before the stack object that wraps it.
    dockBar.DestroyWindow();
}

TEST_F(ExtDockBarTest, AnOuterRowLaidOutHandsBackItsVisibleBarsOnly)
{
    auto* pOuterTop = static_cast<CExtDockOuterBar*>(Outer(AFX_IDW_DOCKBAR_TOP));
    CExtToolControlBar* pTools[] = {NewToolBar(100), NewToolBar(100), NewToolBar(100)};
    for (CExtToolControlBar* p : pTools)
        pOuterTop->DockControlBarAtEdge(p, false);
    Layout();
    // The middle bar is hidden without a delayed layout, so it is hidden before its row is laid
    // out below.
    m_frame.ShowControlBar(pTools[1], FALSE, FALSE);
    ASSERT_FALSE(pTools[1]->IsVisible());
    CRect rcClient;
    pOuterTop->GetClientRect(&rcClient);
    const CSize sizeExtent(rcClient.Width(), 26);
    kxdock::OuterRowItems items;
    for (CExtToolControlBar* p : pTools)
        items.Add(CExtDockOuterBar::MakeItem(p, sizeExtent));
    // Zero-initialised layout parameters.
    AFX_SIZEPARENTPARAMS layout = {};
    CSize sizeFixed(0, 0);
    CPoint pos(0, 0);
    int nRows = 0;
    bool bCompressed = false;
    pOuterTop->LayoutOuterRow(&sizeFixed, &sizeExtent, &pos, true, &layout, items, &nRows, &bCompressed);
    // The hidden bar is dropped from the items, which leaves only the visible first and third.
    ASSERT_EQ(items.GetSize(), 2);
    EXPECT_EQ(items[0].m_pBar, pTools[0]);
    EXPECT_EQ(items[1].m_pBar, pTools[2]);
    // in row order, each with its computed place
    EXPECT_EQ(items[0].m_rcCalc.left, 0);
    EXPECT_GE(items[1].m_rcCalc.left, items[0].m_rcCalc.right);
    EXPECT_EQ(nRows, 1);
}

// A tool bar that the frame laid out in a band of its own before it was
// docked at an edge starts where its row places it: the band's place is
// neither a gap before it nor where a move along the row starts from.
TEST_F(ExtDockBarTest, AToolBarDockedAtAnEdgeLeavesTheBandItHadInItsFrame)
{
    struct Case
    {
        const char* pszSide;
        UINT nSide;
        // The first bar's band pushes the tool bar's band along the row that the tool bar will be
        // docked into: a top band for the left side, a left band for the top side.
        DWORD dwFirstBand; // of a bar laid out before, which pushes the tool bar's band along the row
    } const cases[] = {{"left", AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_TOP}, {"top", AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_LEFT}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszSide);
        const bool bHorz = c.nSide == AFX_IDW_DOCKBAR_TOP;
        // The start along the row: left for a horizontal top dock bar, top for a vertical left
        // one.
        auto start = [bHorz](const CRect& rc) { return bHorz ? rc.left : rc.top; };
        CExtToolControlBar* pFirst = NewToolBar(100);
        // Only the alignment bits change, so the frame lays out this bar in a band on the other
        // axis.
        pFirst->SetBarStyle((pFirst->GetBarStyle() & ~CBRS_ALIGN_ANY) | c.dwFirstBand);
        CExtToolControlBar* pTool = NewToolBar(100);
        Layout();
        CRect rcInFrame;
        pTool->GetWindowRect(&rcInFrame);
        m_frame.ScreenToClient(&rcInFrame);
        // Laid out by the frame before docking, the tool bar sits past the first bar's band, so
        // its start is greater than 0.
        ASSERT_GT(start(rcInFrame), 0) << "the band lies along the row away from its start";

        auto* pOuter = static_cast<CExtDockOuterBar*>(Outer(c.nSide));
        pOuter->DockControlBarAtEdge(pTool, false);
        Layout();
        // Docked at the edge, the tool bar starts at the row's start. The band's offset carries
        // over neither as a gap nor as a starting point.
        EXPECT_EQ(start(RectInDockBar(pTool)), 0) << "no gap before the bar";
        bool bResized = true;
        pOuter->MoveBarInRow(pTool, 40, &bResized);
        Layout();
        EXPECT_FALSE(bResized);
        // The move of 40 starts from 0, where the row placed the bar, not from the band's old
        // place.
        EXPECT_EQ(start(RectInDockBar(pTool)), 40) << "moved on from where its row placed it";

        // Taken out and hidden so the next case lays out its own bars alone; m_tools still owns
        // both objects.
        pOuter->RemoveControlBar(pTool, -1, 0, false);
        for (CExtToolControlBar* p : {pFirst, pTool})
            p->ShowWindow(SW_HIDE);
        Layout();
    }
}

} // namespace
