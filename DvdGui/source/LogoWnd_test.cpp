// The logo window under Wine: the picture and the line above it, where a
// user sees them in a 300 x 200 client area.
#include "DvdGui/source/LogoWnd.h"

#include "DvdGui/source/Resource.h"
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Counts the background-stage draw notices the host receives.
int g_nBackgroundNotices = 0;
HBRUSH g_hLogoHostBrush = nullptr;

// Paints its children's backgrounds in its own brush, as the content host does.
LRESULT CALLBACK BrushingHostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Selects the host's brush into the logo's DC at the background stage. The logo's PATCOPY fill
    // then paints the area in that brush.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CWN_DRAW)
    {
        const NMCUSTOMWNDDRAW* pDraw = reinterpret_cast<const NMCUSTOMWNDDRAW*>(lParam);
        if (pDraw->dwStage == CWN_STAGE_BACKGROUND)
        {
            ++g_nBackgroundNotices;
            ::SelectObject(pDraw->pDC->GetSafeHdc(), g_hLogoHostBrush);
        }
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

TEST(LogoWnd, ThePictureSitsBelowTheMiddleWithTheLineRightAboveIt)
{
    HWND hHost = kxgui::CreateTestWindow(340, 240, "Logo");
    ASSERT_NE(hHost, nullptr);
    CLogoWnd logo;
    ASSERT_TRUE(logo.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), CWnd::FromHandle(hHost), 1148));
    logo.UpdateWindow();
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(logo.m_hWnd);
    kxgui::SaveArtifact(shot, "logo_300x200.png");

    // The picture's own corners, as the resource holds them.
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(IDB_LOGO));
    BITMAP info = {};
    picture.GetBitmap(&info);
    // Both expected corners rest on these sizes. (300 - 169) / 2 = 65 and (200 - 126) / 2 + 25 =
    // 62 give the point checked next.
    ASSERT_EQ(info.bmWidth, 169);
    ASSERT_EQ(info.bmHeight, 126);
    EXPECT_EQ(CLogoWnd::GetPicturePosition(CRect(0, 0, 300, 200), CSize(169, 126)), CPoint(65, 62));
    // Copying the bitmap into its own canvas gives reference pixels read in the same format as the
    // screen capture.
    kxgui::DibCanvas canvas(169, 126);
    HDC hMem = ::CreateCompatibleDC(canvas.Dc());
    HGDIOBJ hOld = ::SelectObject(hMem, picture.GetSafeHandle());
    ::BitBlt(canvas.Dc(), 0, 0, 169, 126, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    const kxgui::PixelBuffer own = canvas.Pixels();
    // The picture's top-left pixel (0,0) and bottom-right pixel (168,125) must appear at 65,62 and
    // 233,187.
    EXPECT_EQ(shot.At(65, 62), own.At(0, 0));
    EXPECT_EQ(shot.At(65 + 168, 62 + 125), own.At(168, 125));
    EXPECT_EQ(shot.At(64, 62), RGB(255, 255, 255)) << "white beside the picture";
    EXPECT_EQ(shot.At(65, 61), shot.At(0, 61)) << "background above the picture's corner";

    // The line's dark pixels all lie in the rows right above the picture.
    int nTop = 200;
    int nBottom = -1;
    // Only rows above the picture's top at 62 are scanned. Any pixel that is not white there must
    // belong to the text line.
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 300; ++x)
            if (shot.At(x, y) != RGB(255, 255, 255))
            {
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
            }
    ASSERT_GE(nBottom, 0) << "the line is drawn";
    // The text's last dark row must lie within 6 rows of the picture's top, and its first within
    // 25, which is about one line of text.
    EXPECT_GT(nBottom, 62 - 6) << "its bottom is at the picture's top edge";
    EXPECT_GT(nTop, 62 - 25) << "one line high";

    logo.DestroyWindow();
    ::DestroyWindow(hHost);
}

TEST(LogoWnd, TheParentPaintsTheBackgroundEvenOfAnEmptyLogo)
{
    // A distinctive colour, so pixels in it can only come from the host's brush.
    g_hLogoHostBrush = ::CreateSolidBrush(RGB(90, 120, 150));
    g_nBackgroundNotices = 0;
    HWND hHost = kxgui::CreateTestWindow(340, 240, "Logo host", BrushingHostProc);
    ASSERT_NE(hHost, nullptr);
    CLogoWnd logo;
    // The window starts with zero size, yet it must still send the background notice to its
    // parent.
    ASSERT_TRUE(logo.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), CWnd::FromHandle(hHost), 1148));
    kxgui::PumpUntilIdle();
    EXPECT_GT(g_nBackgroundNotices, 0) << "a logo without a buffer still asks its parent";

    logo.MoveWindow(0, 0, 300, 200);
    logo.UpdateWindow();
    kxgui::PumpUntilIdle();
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(logo.m_hWnd);
    kxgui::SaveArtifact(shot, "logo_host_brush.png");
    EXPECT_EQ(shot.At(2, 2), RGB(90, 120, 150));
    // Row 100 lies inside the picture's rows 62 to 187, and x = 64 is just left of it. This checks
    // the host's brush around the picture, not only at the edge.
    EXPECT_EQ(shot.At(64, 100), RGB(90, 120, 150)) << "beside the picture";

    logo.DestroyWindow();
    ::DestroyWindow(hHost);
    ::DeleteObject(g_hLogoHostBrush);
}

} // namespace
