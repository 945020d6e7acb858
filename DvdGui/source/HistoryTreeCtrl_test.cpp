// The history pane of the editor's main window under Wine: what it lists for
// a project with four revisions, and what choosing a revision or a place in
// it does.
#include "DvdGui/source/HistoryTreeCtrl.h"

#include "DVD/source/VTS.h"
#include "DvdGui/core/BlockEdits.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/EditorStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class HistoryPaneTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_stage.Start()); }
    void TearDown() override { m_stage.Stop(); }

    CHistoryTreeCtrl& Pane() { return m_stage.Frame().GetHistoryPane(); }
    std::vector<CTreeListItem*> RevisionItems()
    {
        std::vector<CTreeListItem*> items;
        for (CTreeListItem* p = Pane().GetFirstItem(); p != nullptr; p = p->m_pNext)
            items.push_back(p);
        return items;
    }
    static bool Grey(const CTreeListItem* pItem) { return pItem->GetTextColor(0) == HISTORY_LATER_COLOR; }
    void Choose(CTreeListItem* pItem)
    {
        Pane().SelectItem(pItem, 0, false, false);
        kxtest::EditorStage::Pump();
    }

    kxtest::EditorStage m_stage;
};

TEST_F(HistoryPaneTest, RevisionsAndPlacesOfAProjectWithFourRevisions)
{
    EXPECT_EQ(Pane().GetItemCount(), 0) << "no project window, nothing listed";

    CDvdDoc* pDoc = m_stage.Import("ntscmenu");
    ASSERT_NE(pDoc, nullptr);
    CDvdView* pView = kxtest::EditorStage::ViewOf(pDoc);
    CAngleBlockList& titles = pDoc->GetCurrentDvd().GetVts(0)->GetTitleDomain();
    ASSERT_GE(titles.GetBlockCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(HideSelectedBlocks({pDoc->GetCurrentDvd().GetVts(0)->GetTitleDomain().GetBlock(i)}));
    pDoc->OnUndo();
    pDoc->OnUndo();
    kxtest::EditorStage::Pump();
    ASSERT_EQ(pDoc->GetRevisions().GetSize(), 4);
    ASSERT_EQ(pDoc->GetRevisions().GetCurrentIndex(), 1);

    std::vector<CTreeListItem*> items = RevisionItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(std::string(items[0]->GetText(0)), "created");
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Grey(items[size_t(i)]), i > 1) << "revision " << i;
        EXPECT_EQ(items[size_t(i)]->m_pChild != nullptr, i == 1) << "places only under the current revision";
    }
    CTreeListItem* pPlace = items[1]->m_pChild;
    EXPECT_EQ(std::string(pPlace->GetText(0)), "  pre-edit location");
    EXPECT_EQ(pPlace->m_pNext, nullptr);
    EXPECT_EQ(Pane().GetPrimarySelection(), pPlace) << "the current place is selected";
    EXPECT_FALSE(Grey(pPlace));

    // a refill selects what is current already and changes nothing
    Pane().Refill();
    kxtest::EditorStage::Pump();
    EXPECT_EQ(pDoc->GetRevisions().GetCurrentIndex(), 1);
    EXPECT_EQ(pView->GetHistoryPosition(), 1);
    EXPECT_EQ(std::string(Pane().GetPrimarySelection()->GetText(0)), "  pre-edit location");

    // the current revision's own item returns to where it was entered
    Choose(RevisionItems()[1]);
    EXPECT_EQ(pDoc->GetRevisions().GetCurrentIndex(), 1);
    EXPECT_EQ(pView->GetHistoryPosition(), 0);
    EXPECT_TRUE(Grey(RevisionItems()[1]->m_pChild)) << "its places are ahead now";
    // and its place item goes back there
    Choose(RevisionItems()[1]->m_pChild);
    EXPECT_EQ(pView->GetHistoryPosition(), 1);
    EXPECT_FALSE(Grey(RevisionItems()[1]->m_pChild));

    // a grey revision redoes up to it, the first undoes everything
    Choose(RevisionItems()[3]);
    EXPECT_EQ(pDoc->GetRevisions().GetCurrentIndex(), 3);
    items = RevisionItems();
    for (CTreeListItem* pItem : items)
        EXPECT_FALSE(Grey(pItem));
    Choose(RevisionItems()[0]);
    EXPECT_EQ(pDoc->GetRevisions().GetCurrentIndex(), 0);
    items = RevisionItems();
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_TRUE(Grey(items[i])) << "revision " << i;
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_stage.Frame().m_hWnd), "history_pane_four_revisions.png");

    m_stage.Close(pDoc);
    EXPECT_EQ(Pane().GetItemCount(), 0) << "the project window closed";
    EXPECT_EQ(Pane().GetView(), nullptr);
}

// The pane sets itself up when its window is created, whichever creation
// made it: style, extended style, its one column and the parent's font,
// the stock GUI font when the parent has none.
TEST(HistoryPaneCreation, ThePaneSetsItselfUpWhenItsWindowIsCreated)
{
    CWinApp app;
    CWnd host;
    host.Attach(kxgui::CreateTestWindow(300, 200, "history host"));
    CFont parentFont;
    parentFont.CreatePointFont(140, "Courier New");
    HWND hFontParent = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 280, 180, host.m_hWnd, nullptr,
                                         nullptr, nullptr);
    ASSERT_NE(hFontParent, nullptr);
    ::SendMessageA(hFontParent, WM_SETFONT, WPARAM(parentFont.GetSafeHandle()), FALSE);
    LOGFONTA stock = {}, given = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    parentFont.GetLogFont(&given);

    const struct
    {
        const char* what;
        HWND hParent;
        const char* face;
    } cases[] = {{"a parent without a font", host.m_hWnd, stock.lfFaceName},
                 {"a parent with a font", hFontParent, given.lfFaceName}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CHistoryTreeCtrl pane;
        ASSERT_TRUE(static_cast<CTreeListCtrl&>(pane).Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100),
                                                             CWnd::FromHandle(c.hParent), 104));
        EXPECT_EQ(pane.GetStyle(), 0x4000C1u);
        EXPECT_EQ(pane.GetExtendedStyle(), 1u);
        ASSERT_EQ(pane.GetColumnCount(), 1);
        EXPECT_STREQ(pane.GetColumn(0)->m_strText, "States");
        EXPECT_EQ(pane.GetColumn(0)->m_dwFormat, 0x504144u);
        LOGFONTA font = {};
        ASSERT_EQ(::GetObjectA(reinterpret_cast<HFONT>(pane.SendMessage(WM_GETFONT)), sizeof(font), &font),
                  int(sizeof(font)));
        EXPECT_STREQ(font.lfFaceName, c.face);
        pane.DestroyWindow();
    }
    ::DestroyWindow(host.Detach());
    kxgui::PumpUntilIdle();
}

// Real double clicks on the revisions below the current one, whose place row
// goes when the first click makes the clicked revision current: the double
// click stays on the revision clicked, whatever row then lies under the
// mouse, and the pane lists that revision as current.
TEST_F(HistoryPaneTest, ADoubleClickOnARevisionStaysOnTheRevisionClicked)
{
    CDvdDoc* pDoc = m_stage.Import("ntscmenu");
    ASSERT_NE(pDoc, nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(HideSelectedBlocks({pDoc->GetCurrentDvd().GetVts(0)->GetTitleDomain().GetBlock(i)}));
    // the pane pinned beside the project window rather than slid out
    CExtControlBar& bar = m_stage.Frame().GetHistoryBar();
    bar.SetAutoHideMode(false, 0, true, true);
    m_stage.Frame().ShowControlBar(&bar, TRUE, FALSE);
    m_stage.Frame().RecalcLayout();
    kxtest::EditorStage::Pump();
    ASSERT_TRUE(Pane().IsWindowVisible());
    kxgui::Activate(Pane().m_hWnd);

    for (int nClicked : {2, 3})
    {
        SCOPED_TRACE(nClicked);
        // back to revision 1, with its place row
        while (pDoc->GetRevisions().GetCurrentIndex() > 1)
            pDoc->OnUndo();
        kxtest::EditorStage::Pump();
        ASSERT_EQ(pDoc->GetRevisions().GetCurrentIndex(), 1);
        ASSERT_NE(RevisionItems()[1]->m_pChild, nullptr);
        CRect rcRow;
        ASSERT_TRUE(Pane().GetItemRect(RevisionItems()[size_t(nClicked)], &rcRow));
        const CPoint point(rcRow.left + 60, rcRow.CenterPoint().y);
        CPoint ptScreen = point;
        Pane().ClientToScreen(&ptScreen);
        CRect rcPane;
        Pane().GetWindowRect(&rcPane);
        ASSERT_EQ(::WindowFromPoint(ptScreen), Pane().m_hWnd)
            << "the row at " << ptScreen.x << "," << ptScreen.y << " in the pane at " << rcPane.left << ","
            << rcPane.top << " " << rcPane.Width() << "x" << rcPane.Height();
        kxgui::InputScript().MoveTo(Pane().m_hWnd, point).ButtonDown().ButtonUp().ButtonDown().ButtonUp().Send();
        ASSERT_TRUE(kxgui::PumpUntil([&] { return pDoc->GetRevisions().GetCurrentIndex() != 1; }, 5000,
                                     [] { kxtest::EditorStage::Pump(); }))
            << "the click made no revision current";
        kxtest::EditorStage::Pump();
        EXPECT_EQ(pDoc->GetRevisions().GetCurrentIndex(), nClicked);
        CTreeListItem* pSelected = Pane().GetPrimarySelection();
        ASSERT_NE(pSelected, nullptr);
        CTreeListItem* pRevision = pSelected->m_pParent == Pane().GetRootItem() ? pSelected : pSelected->m_pParent;
        EXPECT_EQ(int(pRevision->m_dwData), nClicked) << "the pane shows the revision clicked";
        for (CTreeListItem* pItem : RevisionItems())
            EXPECT_EQ(Grey(pItem), int(pItem->m_dwData) > nClicked) << "revision " << pItem->m_dwData;
    }
    m_stage.Close(pDoc);
}

} // namespace
