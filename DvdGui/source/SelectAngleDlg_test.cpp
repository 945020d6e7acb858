// The angle selection popup under Wine on the multi-angle disc: a block
// picked in its strip plays from its beginning, while a new angle tab keeps
// the preview's place.
#include "DvdGui/source/SelectAngleDlg.h"

#include "tests/support/MultiAngleDiscTestSupport.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/PreviewDialogStage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class SelectAngleTest : public kxtest::PreviewDialogStage
{
protected:
    SelectAngleTest() : PreviewDialogStage("Angle owner") {}
};

// The angle block twice in the strip, so that only where the preview starts
// tells a picked tile from a changed tab: the tab keeps the VOBU, the tile
// starts the unit again.
TEST_F(SelectAngleTest, APickedBlockStartsFromItsBeginningANewTabKeepsThePlace)
{
    kxtest::MultiAngleDisc disc(2);
    if (!disc.Build())
        GTEST_SKIP() << "no multi-angle disc";
    m_dvd = std::make_unique<CDvd>();
    kxtest::RecordingLog log;
    ASSERT_TRUE(m_dvd->Read(log, disc.Folder().c_str(), nullptr));
    CAngleBlockArray collected;
    CAngleMap collectedMap;
    m_dvd->GetVts(0)->CollectAngleBlocks(collected, collectedMap);
    ASSERT_EQ(collected.GetSize(), 1);
    CAngleBlockArray blocks;
    CAngleMap angleMap;
    for (int b = 0; b < 2; ++b)
        blocks.Add(collected[0]);
    for (uint32_t a = 0; a < collectedMap.GetSize(); ++a)
    {
        auto* pMap = new CGrowArray<BYTE>;
        for (int b = 0; b < 2; ++b)
            pMap->Add((*collectedMap[a])[0]);
        angleMap.Add(pMap);
    }
    CVobCell* pSecond = collected[0]->GetIlvu((*collectedMap[1])[0]);

    CSelectAngleDlg dialog(blocks, angleMap, &m_host);
    int nVobuBefore = -1;
    int nVobuAfterTab = -1;
    int nVobuAfterTile = -1;
    int nVobuAtEnd = -1;
    int nVobuAfterRepaint = -1;
    const CVobCell* pShownAfterTile = nullptr;
    COLORREF nLineColour = CLR_INVALID;
    COLORREF nRowColour = CLR_INVALID;
    kxtest::WhenShown("Select angle",
                      [&](HWND hWnd)
                      {
                          // the row of buttons under a black line, on the face colour
                          const kxgui::PixelBuffer shot = kxgui::CaptureScreen(hWnd);
                          kxgui::SaveArtifact(shot, "select_angle.png");
                          CRect keep;
                          dialog.GetKeepButton().GetWindowRect(&keep);
                          dialog.ScreenToClient(&keep);
                          nLineColour = shot.At(3, keep.top - 8);
                          nRowColour = shot.At(3, keep.top - 4);
                          CCellPreviewWnd& preview = dialog.GetPreview();
                          const auto toEnd = [&]
                          {
                              preview.SendMessage(WM_HSCROLL, SB_BOTTOM,
                                                  reinterpret_cast<LPARAM>(preview.GetSlider().m_hWnd));
                              return preview.GetCurrentVobu();
                          };
                          nVobuBefore = toEnd();
                          dialog.GetTabs().SelectTab(1);
                          nVobuAfterTab = preview.GetCurrentVobu();
                          nVobuAtEnd = toEnd();
                          CAngleBlockListView& strip = dialog.GetStrip();
                          // a repainted strip tells the popup of its background,
                          // which is no new block
                          strip.PaintBackground();
                          nVobuAfterRepaint = preview.GetCurrentVobu();
                          kxgui::Click(strip.m_hWnd, strip.GetStrip().PictureRect(1).CenterPoint());
                          // On a busy machine the click may come after the queue
                          // first ran empty.
                          kxgui::PumpUntil([&] { return preview.GetCurrentVobu() == 0; });
                          nVobuAfterTile = preview.GetCurrentVobu();
                          pShownAfterTile = preview.GetUnit();
                          kxgui::Click(dialog.GetCancelButton().m_hWnd, POINT{4, 4});
                      });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(nLineColour, RGB(0, 0, 0));
    EXPECT_EQ(nRowColour, ::GetSysColor(COLOR_3DFACE));
    ASSERT_GT(nVobuBefore, 0);
    EXPECT_EQ(nVobuAfterTab, std::min<int>(nVobuBefore, int(pSecond->GetVobuCount()) - 1));
    EXPECT_GT(nVobuAfterTab, 0);
    EXPECT_GT(nVobuAtEnd, 0);
    EXPECT_EQ(nVobuAfterRepaint, nVobuAtEnd) << "a repaint of the strip keeps the place";
    EXPECT_EQ(pShownAfterTile, pSecond) << "the tab's angle stays";
    EXPECT_EQ(nVobuAfterTile, 0);
}

} // namespace
