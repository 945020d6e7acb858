// The video information pane under Wine on fixture discs: its rows, the
// first row selected on a new domain, and what it looks like.
#include "DvdGui/source/VideoInfoWnd.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/DomainRows.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"
#include "tests/support/toolkit/RefusedWindowClass.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Reads the two-title-set fixture and hosts the pane in a 320x160 test window. It checks the
// columns, the empty list for a null domain, the wide set's rows in order, the caret on the first
// row with a default location, and that column 0 fits its text. It then checks the shorter row
// list of the other set, and saves a screenshot as an artifact.
TEST(VideoInfoWnd, ShowsTheDomainsVideoAttributes)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    CWinApp app("Kestrelux");
    kxtest::RecordingLog log;
    CDvd dvd;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("twovts", "VIDEO_TS").c_str(), nullptr));
    HWND hHost = kxgui::CreateTestWindow(320, 160, "Video");
    ASSERT_NE(hHost, nullptr);
    CWnd host;
    host.Attach(hHost);
    {
        CVideoInfoWnd pane;
        ASSERT_TRUE(pane.Create("Video", 77, &host, nullptr, WS_CHILD | WS_VISIBLE, 0));
        pane.MoveWindow(0, 0, 320, 160);
        CTreeListCtrl& list = pane.GetList();
        EXPECT_EQ(list.GetColumnCount(), 2);
        EXPECT_STREQ(list.GetColumn(0)->m_strText, "Field");
        EXPECT_STREQ(list.GetColumn(1)->m_strText, "Value");
        pane.SetDomain(nullptr, nullptr);
        EXPECT_EQ(list.GetFirstItem(), nullptr);

        // the NTSC 16:9 title set with letterbox and pan-scan permitted as
        // the fixture's IFO says
        CAngleBlockList& wide = dvd.GetVts(1)->GetTitleDomain();
        const CVideoAttributes& video = wide.GetStreams().GetVideo();
        ASSERT_EQ(video.GetAspectRatio(), 3);
        pane.SetDomain(&wide, nullptr);
        const std::vector<CVideoInfoRow> rows = GetVideoInfoRows(video);
        CTreeListItem* pItem = list.GetFirstItem();
        // Items are walked through m_pNext alongside the expected rows, so an extra item and a
        // missing item both fail.
        for (const CVideoInfoRow& row : rows)
        {
            ASSERT_NE(pItem, nullptr);
            EXPECT_STREQ(pItem->GetText(0), row.strField);
            EXPECT_STREQ(pItem->GetText(1), row.strValue);
            pItem = pItem->m_pNext;
        }
        EXPECT_EQ(pItem, nullptr);
        EXPECT_EQ(rows.size(), 3u);
        EXPECT_EQ(list.GetCaretItem(), list.GetFirstItem());
        // Reading back a default location gives a default location again.
        EXPECT_EQ(pane.GetLocation(), CVideoInfoLocation());
        // column 0 fits its texts
        CClientDC dc(&list);
        // The text is measured with the list's own font, so the extent matches what the list
        // draws.
        CFont* pOld = dc.SelectObject(list.GetFont());
        EXPECT_GE(list.GetColumnWidth(0), dc.GetTextExtent(" Conversion to 4:3 ").cx);
        dc.SelectObject(pOld);
        // Messages are pumped so the list has painted before the capture.
        kxgui::PumpUntilIdle();
        kxgui::SaveArtifact(kxgui::CaptureScreen(pane.m_hWnd), "video_info_pane.png");

        // the PAL 4:3 title set: no conversion row
        pane.SetDomain(&dvd.GetVts(0)->GetTitleDomain(), nullptr);
        ASSERT_NE(list.GetFirstItem(), nullptr);
        EXPECT_STREQ(list.GetFirstItem()->GetText(1), " PAL (720x576)");
        EXPECT_EQ(list.GetRowCount(), 2);
    }
    ::DestroyWindow(host.Detach());
    kxgui::PumpUntilIdle();
    PurgeUnusedVobData();
}

// A list whose header could not be made still gets its style and columns:
// the rows of a domain read as ever.
TEST(VideoInfoWnd, AListMadeWithoutItsHeaderStillHasItsColumns)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    CWinApp app("Kestrelux");
    kxtest::RecordingLog log;
    CDvd dvd;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("twovts", "VIDEO_TS").c_str(), nullptr));
    HWND hHost = kxgui::CreateTestWindow(320, 160, "Video");
    ASSERT_NE(hHost, nullptr);
    CWnd host;
    host.Attach(hHost);
    {
        CVideoInfoWnd pane;
        {
            // While this is in scope, the named window class is refused. Create must still
            // succeed, and at least one refusal must have occurred.
            CRefusedWindowClass refused("VUDE.TLHC");
            ASSERT_TRUE(refused.IsHooked());
            ASSERT_TRUE(pane.Create("Video", 77, &host, nullptr, WS_CHILD | WS_VISIBLE, 0));
            EXPECT_GT(refused.Refusals(), 0);
        }
        // The pane is sized only after the refusal has ended, so the list is laid out normally.
        pane.MoveWindow(0, 0, 320, 160);
        CTreeListCtrl& list = pane.GetList();
        ASSERT_NE(list.m_hWnd, nullptr);
        CTreeListCtrl reference;
        // A list that is never created, given the same style value, shows what GetStyle should
        // report.
        reference.SetStyle(0x403648);
        EXPECT_EQ(list.GetStyle(), reference.GetStyle());
        EXPECT_EQ(list.GetExtendedStyle(), DWORD(0x11));
        ASSERT_EQ(list.GetColumnCount(), 2);
        EXPECT_STREQ(list.GetColumn(0)->m_strText, "Field");
        EXPECT_STREQ(list.GetColumn(1)->m_strText, "Value");
        // Column 1 keeps the width of 150 set in Create.
        EXPECT_EQ(list.GetColumnWidth(1), 150);
        pane.SetDomain(&dvd.GetVts(0)->GetTitleDomain(), nullptr);
        ASSERT_NE(list.GetFirstItem(), nullptr);
        // Field and value texts carry a leading and trailing space, as GetVideoInfoRows gives
        // them.
        EXPECT_STREQ(list.GetFirstItem()->GetText(0), " Format ");
        EXPECT_STREQ(list.GetFirstItem()->GetText(1), " PAL (720x576)");
    }
    ::DestroyWindow(host.Detach());
    kxgui::PumpUntilIdle();
    PurgeUnusedVobData();
}

} // namespace
