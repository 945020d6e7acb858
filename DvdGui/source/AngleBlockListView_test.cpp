// The popups' strip under Wine on fixture discs held in a revision list:
// tile sizes, the selection notice, pictures decoded while painting, the
// edit keys of an editable strip (one revision each) and of a read-only one
// (nothing), and its context menu.
#include "DvdGui/source/AngleBlockListView.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/RevisionList.h"
#include "VDS/source/Idct.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"
#include "tests/support/RevisionRecorder.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

const UINT kRowStripId = 1068;
std::vector<NMBLOCKLIST> g_rowNotices;
// What the host answers to WM_GETFONT, and the brush it selects for the
// strip's background (none: it leaves the context as it is).
HFONT g_hRowHostFont = nullptr;
HBRUSH g_hRowHostBrush = nullptr;

LRESULT CALLBACK RowHostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && wParam == kRowStripId)
    {
        const NMBLOCKLIST* pNotice = reinterpret_cast<const NMBLOCKLIST*>(lParam);
        if (int(pNotice->hdr.code) == ABLN_SELCHANGED)
            g_rowNotices.push_back(*pNotice);
    }
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CWN_DRAW)
    {
        const NMCUSTOMWNDDRAW* pDraw = reinterpret_cast<const NMCUSTOMWNDDRAW*>(lParam);
        if (pDraw->dwStage == CWN_STAGE_BACKGROUND && g_hRowHostBrush != nullptr)
            ::SelectObject(pDraw->pDC->GetSafeHdc(), g_hRowHostBrush);
        return 0;
    }
    if (message == WM_GETFONT)
        return reinterpret_cast<LRESULT>(g_hRowHostFont);
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

class AngleBlockListViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateStockCells(); }
    void SetUp() override
    {
        InitRefIdct();
        g_pfnIdct = RefIdct;
        g_rowNotices.clear();
        m_list.Reset(&m_revisions, "created");
        g_hRowHostFont = nullptr;
        g_hRowHostBrush = nullptr;
        m_revisions.list = &m_list;
    }
    void TearDown() override
    {
        m_strip.reset();
        if (m_hHost != nullptr)
            ::DestroyWindow(m_hHost);
        kxgui::PumpUntilIdle();
        PurgeUnusedVobData();
        AfxDeleteTempMaps();
    }

    bool Import(const char* fixture)
    {
        if (kxtest::FixtureDir(fixture).empty())
            return false;
        kxtest::RecordingLog log;
        if (!m_list.GetCurrentDvd().Read(log, kxtest::FixturePath(fixture, "VIDEO_TS").c_str(), nullptr))
            return false;
        CAngleBlockList& titles = m_list.GetCurrentDvd().GetVts(0)->GetTitleDomain();
        for (uint32_t i = 0; i < titles.GetBlockCount(); ++i)
            m_blocks.push_back(titles.GetBlock(i));
        return true;
    }

    void MakeStrip(bool bReadOnly, int width = 600, int height = 150)
    {
        m_hHost = kxgui::CreateTestWindow(width, height, "Simple strip", RowHostProc);
        ASSERT_NE(m_hHost, nullptr);
        m_strip = std::make_unique<CAngleBlockListView>(bReadOnly, true);
        ASSERT_TRUE(m_strip->Create("LV", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), CWnd::FromHandle(m_hHost),
                                    kRowStripId));
        kxgui::PumpUntilIdle();
    }

    void Pump()
    {
        kxgui::PumpUntilIdle([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; });
    }

    // A key with modifiers, sent as the user types it.
    void Chord(WORD vk, bool bShift)
    {
        kxgui::InputScript script;
        script.KeyDown(VK_CONTROL);
        if (bShift)
            script.KeyDown(VK_SHIFT);
        script.Key(vk);
        if (bShift)
            script.KeyUp(VK_SHIFT);
        script.KeyUp(VK_CONTROL).Send();
        Pump();
    }

    // A key sent as the user types it, then the strip's pre-translation.
    void Key(WORD vk)
    {
        kxgui::InputScript().Key(vk).Send();
        Pump();
    }

    CPoint TileCentre(int n) const { return m_strip->GetStrip().PictureRect(n).CenterPoint(); }

    kxtest::RevisionRecorder m_revisions;
    CRevisionList m_list;
    std::vector<CAngleBlock*> m_blocks;
    HWND m_hHost = nullptr;
    std::unique_ptr<CAngleBlockListView> m_strip;
};

TEST_F(AngleBlockListViewTest, AnEmptyStripSendsNothing)
{
    MakeStrip(false);
    m_strip->SetBlocks(nullptr, nullptr);
    Pump();
    EXPECT_EQ(m_strip->GetStrip().nTileHeight, 80);
    EXPECT_EQ(m_strip->GetStrip().nTileWidth, 106);
    EXPECT_EQ(m_strip->GetSelectedBlock(), nullptr);
    kxgui::Activate(m_hHost);
    m_strip->SetFocus();
    Key(VK_END);
    Chord('H', false);
    Pump();
    EXPECT_TRUE(g_rowNotices.empty());
    EXPECT_EQ(CAngleBlockListView::GetPreferredHeight(), ::GetSystemMetrics(SM_CYHSCROLL) + 120);
}

// The strip takes its parent's font, its captions two smaller; a parent
// without one leaves the strip without a font and the captions in the
// caption font's own default.
TEST_F(AngleBlockListViewTest, FontFromTheParentOrNone)
{
    MakeStrip(true);
    EXPECT_EQ(m_strip->GetFont()->GetSafeHandle(), nullptr);
    const CFontInfo defaults;
    EXPECT_EQ(m_strip->GetCaptionFont().ToString(), defaults.ToString());
    m_strip.reset();
    ::DestroyWindow(m_hHost);

    CFont parentFont;
    ASSERT_TRUE(parentFont.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"));
    g_hRowHostFont = static_cast<HFONT>(parentFont.GetSafeHandle());
    MakeStrip(true);
    LOGFONTA lf = {};
    ASSERT_NE(m_strip->GetFont()->GetSafeHandle(), nullptr);
    ASSERT_TRUE(m_strip->GetFont()->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(m_strip->GetCaptionFont().m_lf.lfHeight, -13);
    EXPECT_EQ(m_strip->GetCaptionFont().m_lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(m_strip->GetCaptionFont().m_lf.lfFaceName, "Tahoma");
    m_strip.reset();
    ::DestroyWindow(m_hHost);
    m_hHost = nullptr;
}

// The background right of the last tile is filled with the brush the
// parent selects for it, white when the parent selects none; every record's
// picture is 32-bit RGB from the start, painted or not.
TEST_F(AngleBlockListViewTest, BackgroundBrushOfTheParentAndRecordsInRgb)
{
    if (!Import("pal1"))
        GTEST_SKIP() << kxtest::MissingFixtureMessage("pal1");
    ASSERT_GE(m_blocks.size(), 3u);
    for (HBRUSH hBrush : {static_cast<HBRUSH>(nullptr), static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH))})
    {
        g_hRowHostBrush = hBrush;
        MakeStrip(true, 700, 150);
        m_strip->SetBlocks(&m_blocks, nullptr);
        Pump();
        const CTileStrip strip = m_strip->GetStrip();
        const int nRight = strip.PictureRect(strip.nTiles - 1).right + 10;
        ASSERT_LT(nRight, 690);
        const COLORREF expected = hBrush != nullptr ? RGB(128, 128, 128) : RGB(255, 255, 255);
        EXPECT_EQ(kxgui::CaptureScreen(m_strip->m_hWnd).At(nRight, 75), expected);
        m_strip.reset();
        ::DestroyWindow(m_hHost);
        m_hHost = nullptr;
    }

    // one tile wide: the third record is never painted, yet it is an empty
    // 32-bit RGB picture
    MakeStrip(true, 150, 150);
    m_strip->SetBlocks(&m_blocks, nullptr);
    Pump();
    EXPECT_TRUE(m_strip->GetItem(0).picture.IsValid());
    EXPECT_FALSE(m_strip->GetItem(2).bStarted);
    EXPECT_EQ(m_strip->GetItem(2).picture.GetFormat(), DWORD(kPicRgb32));
    EXPECT_FALSE(m_strip->GetItem(2).picture.IsValid());
}

// Every step of the bar leaves it exactly where the step went, so that the
// next step starts from there; strips of many widths give positions
// between the tiles.
TEST_F(AngleBlockListViewTest, ScrollingKeepsTheBarsPosition)
{
    if (!Import("pal1"))
        GTEST_SKIP() << kxtest::MissingFixtureMessage("pal1");
    std::vector<CAngleBlock*> many;
    for (int n = 0; n < 4; ++n)
        many.insert(many.end(), m_blocks.begin(), m_blocks.end());
    MakeStrip(true, 360, 150);
    m_strip->SetBlocks(&many, nullptr);
    Pump();
    CWnd* pBar = m_strip->GetDlgItem(IDC_BLOCKLIST_HSCROLL);
    ASSERT_NE(pBar, nullptr);
    const LPARAM bar = reinterpret_cast<LPARAM>(pBar->m_hWnd);
    int nOffTiles = 0;
    for (int nWidth = 300; nWidth <= 360; ++nWidth)
    {
        SCOPED_TRACE(nWidth);
        m_strip->MoveWindow(0, 0, nWidth, 150);
        ASSERT_TRUE(pBar->IsWindowVisible());
        m_strip->SendMessage(WM_HSCROLL, SB_TOP, bar);
        const int nTile = m_strip->GetStrip().nTileWidth;
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        ASSERT_TRUE(::GetScrollInfo(pBar->m_hWnd, SB_CTL, &si) != FALSE);
        ASSERT_EQ(si.nPos, 0);
        const int nPage = int(si.nPage);
        int nExpected = 0;
        for (UINT code : {SB_PAGEDOWN, SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP})
        {
            nExpected += code == SB_PAGEDOWN ? nPage : code == SB_LINEDOWN ? nTile : -nTile;
            // below where the bar itself stops (max - page + 1)
            ASSERT_LE(nExpected, si.nMax - nPage + 1);
            m_strip->SendMessage(WM_HSCROLL, code, bar);
            ASSERT_EQ(::GetScrollPos(pBar->m_hWnd, SB_CTL), nExpected) << code;
            EXPECT_FLOAT_EQ(m_strip->GetState().fFirstVisible, float(nExpected) / float(nTile));
            if (nExpected % nTile != 0)
                ++nOffTiles;
        }
    }
    EXPECT_GT(nOffTiles, 100) << "positions between tiles";
}

// Selection by clicks and keys, each change noticed once; the pictures are
// decoded while painting; a read-only strip ignores the edit keys and has
// no menu.
TEST_F(AngleBlockListViewTest, SelectionPicturesAndReadOnlyKeys)
{
    if (!Import("pal1"))
        GTEST_SKIP() << kxtest::MissingFixtureMessage("pal1");
    ASSERT_GE(m_blocks.size(), 3u);
    MakeStrip(true);
    m_strip->SetBlocks(&m_blocks, nullptr);
    Pump();
    ASSERT_EQ(g_rowNotices.size(), 1u);
    EXPECT_EQ(g_rowNotices[0].nItem, 0);
    EXPECT_EQ(g_rowNotices[0].hdr.hwndFrom, m_strip->m_hWnd);
    EXPECT_TRUE(m_strip->GetItem(0).picture.IsValid());
    EXPECT_GE(m_strip->GetStrip().nTileHeight, 80);

    kxgui::Activate(m_hHost);
    kxgui::Click(m_strip->m_hWnd, TileCentre(0));
    Pump();
    EXPECT_EQ(g_rowNotices.size(), 1u) << "the selected tile again";
    kxgui::Click(m_strip->m_hWnd, TileCentre(1));
    Pump();
    ASSERT_EQ(g_rowNotices.size(), 2u);
    EXPECT_EQ(g_rowNotices[1].nItem, 1);
    Key(VK_RIGHT);
    Pump();
    EXPECT_EQ(m_strip->GetSelectedItem(), 2);
    Key(VK_HOME);
    Key(VK_LEFT);
    Pump();
    EXPECT_EQ(m_strip->GetSelectedItem(), 0);
    Key(VK_RIGHT);
    Pump();

    kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_strip->m_hWnd);
    kxgui::SaveArtifact(shot, "simple_strip.png");
    const CRect caption = m_strip->GetStrip().PictureRect(0);
    EXPECT_GT(shot.CountColor(RGB(0, 128, 0), {caption.left + 5, caption.top + 5, caption.left + 60, caption.top + 20}),
              30);

    Chord('H', false);
    Chord('Z', true);
    Chord(VK_OEM_COMMA, true);
    Chord(VK_OEM_PERIOD, true);
    kxgui::Click(m_strip->m_hWnd, TileCentre(1), true);
    Pump();
    EXPECT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), nullptr);
    EXPECT_TRUE(m_revisions.actions.empty());
    for (CAngleBlock* pBlock : m_blocks)
        EXPECT_FALSE(pBlock->GetIlvu(0)->IsStock());
}

// An editable strip: each edit key makes one revision, the restore key also
// on a block that cannot be restored (which it leaves as it is); the menu
// offers restore once the block can be restored.
TEST_F(AngleBlockListViewTest, EditKeysAndMenu)
{
    if (!Import("pal1"))
        GTEST_SKIP() << kxtest::MissingFixtureMessage("pal1");
    ASSERT_GE(m_blocks.size(), 3u);
    MakeStrip(false);
    m_strip->SetBlocks(&m_blocks, nullptr);
    kxgui::Activate(m_hHost);
    kxgui::Click(m_strip->m_hWnd, TileCentre(1));
    Pump();
    Chord('Z', true);
    EXPECT_EQ(m_revisions.actions, std::vector<std::string>({"restore block"}));
    EXPECT_FALSE(m_blocks[1]->GetIlvu(0)->IsStock());
    m_revisions.actions.clear();
    Chord('H', false);
    EXPECT_EQ(m_revisions.actions, std::vector<std::string>({"hide block"}));
    EXPECT_TRUE(m_blocks[1]->GetIlvu(0)->IsStock());

    kxgui::Click(m_strip->m_hWnd, TileCentre(1), true);
    Pump();
    CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
    ASSERT_NE(pMenu, nullptr);
    ASSERT_EQ(pMenu->ItemGetCount(), 5);
    EXPECT_STREQ(pMenu->ItemGetText(4), "Rest&ore block");
    EXPECT_STREQ(pMenu->ItemGetAccelText(4), "Ctrl+Shift+Z");
    EXPECT_TRUE(pMenu->ItemIsEnabled(4));
    for (int n = 0; n < 3 && CExtPopupMenuTracker::Instance().GetTopPopup() != nullptr; ++n)
    {
        kxtest::PressMenuKey(VK_ESCAPE);
        Pump();
    }
    // a right press beside the tiles opens no menu for the selected one
    CRect rcClient;
    m_strip->GetClientRect(&rcClient);
    const CPoint ptBeside(rcClient.right - 2, rcClient.bottom - 2);
    ASSERT_LT(m_strip->GetStrip().HitTest(ptBeside.x, ptBeside.y), 0);
    kxgui::Click(m_strip->m_hWnd, ptBeside, true);
    Pump();
    EXPECT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), nullptr);
    kxgui::Click(m_strip->m_hWnd, TileCentre(1));
    Pump();
    Chord('Z', true);
    EXPECT_EQ(m_revisions.actions, std::vector<std::string>({"hide block", "restore block"}));
    EXPECT_FALSE(m_blocks[1]->GetIlvu(0)->IsStock());

    Chord(VK_OEM_PERIOD, true);
    EXPECT_EQ(m_revisions.actions.back(), "hide blocks after");
    EXPECT_EQ(m_list.GetSize(), 5);
    ASSERT_TRUE(m_list.Undo());
}

} // namespace
