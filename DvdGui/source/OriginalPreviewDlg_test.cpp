// The original preview popup under Wine: "OK" refuses to close without a
// selected block, and the strip's splitter keeps the strip at least as high
// as it wants to be, in the registry too.
#include "DvdGui/source/OriginalPreviewDlg.h"

#include "DvdGui/source/PopupButtonRow.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/VTS.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PreviewDialogStage.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

void ClickButton(CButton& button)
{
    CRect rc;
    button.GetClientRect(&rc);
    kxgui::Click(button.m_hWnd, rc.CenterPoint());
}

class OriginalPreviewTest : public kxtest::PreviewDialogStage
{
protected:
    OriginalPreviewTest() : PreviewDialogStage("Original owner") {}

    // The title blocks of the menu fixture, each of one unit.
    std::vector<CAngleBlock*> TitleBlocks()
    {
        std::vector<CAngleBlock*> blocks;
        if (kxtest::FixtureDir("ntscmenu").empty())
            return blocks;
        m_dvd = std::make_unique<CDvd>();
        kxtest::RecordingLog log;
        if (!m_dvd->Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr))
            return blocks;
        CAngleBlockList& domain = m_dvd->GetVts(0)->GetTitleDomain();
        for (uint32_t i = 0; i < domain.GetBlockCount(); ++i)
            blocks.push_back(domain.GetBlock(i));
        return blocks;
    }
};

// With nothing selected "OK" says so and the popup stays for "Cancel".
TEST_F(OriginalPreviewTest, OkWithoutASelectedBlockSaysSoAndStays)
{
    COriginalPreviewDlg dialog({}, &m_host, "Original Preview");
    kxgui::DialogAnswerer answerer(IDOK);
    bool bOpenAfterOk = false;
    kxtest::WhenShown("Original Preview",
                      [&](HWND hWnd)
                      {
                          ClickButton(dialog.GetOKButton());
                          kxgui::PumpUntilIdle();
                          bOpenAfterOk = ::IsWindowVisible(hWnd) != FALSE;
                          ClickButton(dialog.GetCancelButton());
                      });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(bOpenAfterOk);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    const std::string& seen = answerer.Seen()[0];
    EXPECT_EQ(seen.substr(seen.find('|') + 1), "No block is selected!");
}

// The strip of several blocks stands above the cell view; its splitter
// dropped near the top leaves the strip its preferred height, which is
// stored as the height for the next popup.
TEST_F(OriginalPreviewTest, SplitterDroppedNearTheTopKeepsThePreferredHeight)
{
    const std::vector<CAngleBlock*> blocks = TitleBlocks();
    if (blocks.size() < 2)
        GTEST_SKIP() << kxtest::MissingFixtureMessage("ntscmenu");
    const int nPreferred = CAngleBlockListView::GetPreferredHeight();
    AfxGetApp()->WriteProfileInt("Settings", "ABV_S", nPreferred + 60);

    COriginalPreviewDlg dialog(blocks, &m_host, "Original Preview");
    ASSERT_EQ(size_t(dialog.GetBlocks().GetSize()), blocks.size());
    bool bStripShown = false;
    int nStoredHeight = -1;
    int nDroppedHeight = -1;
    int nCellViewTop = -1;
    kxtest::WhenShown("Original Preview",
                      [&](HWND)
                      {
                          COriginalCellWnd& cellWnd = dialog.GetCellWnd();
                          bStripShown = cellWnd.GetStrip().IsWindowVisible() != FALSE;
                          nStoredHeight = cellWnd.GetStripHeight();
                          kxgui::InputScript script;
                          script.MoveTo(cellWnd.GetSplitter().m_hWnd, POINT{40, 2}).ButtonDown();
                          script.MoveTo(cellWnd.m_hWnd, POINT{40, 60});
                          script.MoveTo(cellWnd.m_hWnd, POINT{40, 10}).ButtonUp();
                          script.Send();
                          kxgui::PumpUntilIdle();
                          nDroppedHeight = cellWnd.GetStripHeight();
                          CRect rc;
                          cellWnd.GetCellView().GetWindowRect(&rc);
                          cellWnd.ScreenToClient(&rc);
                          nCellViewTop = rc.top;
                          ClickButton(dialog.GetOKButton());
                      });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "the first block is selected";
    EXPECT_TRUE(bStripShown);
    EXPECT_EQ(nStoredHeight, nPreferred + 60);
    EXPECT_EQ(nDroppedHeight, nPreferred);
    EXPECT_EQ(nCellViewTop, nPreferred + 4);
    EXPECT_EQ(AfxGetApp()->GetProfileInt("Settings", "ABV_S", 0), UINT(nPreferred));
}

// The popups take their stored place when they are made: a move and a size
// that leave the stacking order alone, as any placement of a window that is
// about to be shown does, and hold back nothing else.
UINT g_nPlacementFlags = 0;
HWND g_hPlaced = nullptr;

LRESULT CALLBACK RecordPlacement(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->hwnd == g_hPlaced && pMsg->message == WM_WINDOWPOSCHANGING)
        g_nPlacementFlags = reinterpret_cast<const WINDOWPOS*>(pMsg->lParam)->flags;
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST_F(OriginalPreviewTest, TheStoredPlacementMovesAndSizesThePopupAndNothingElse)
{
    CWnd popup;
    ASSERT_TRUE(
        popup.CreateEx(0, AfxRegisterWndClass(0), "Placed", WS_POPUP | WS_CAPTION, CRect(0, 0, 50, 40), &m_host, 0));
    g_hPlaced = popup.m_hWnd;
    g_nPlacementFlags = 0;
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordPlacement, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    MovePopupToStoredPlacement(popup, "TestPopup");
    ::UnhookWindowsHookEx(hHook);
    g_hPlaced = nullptr;
    popup.DestroyWindow();
    EXPECT_EQ(UINT(SWP_NOZORDER), g_nPlacementFlags & (SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE));
}

} // namespace
