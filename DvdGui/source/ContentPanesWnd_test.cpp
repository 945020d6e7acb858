// The content panes of a project window under Wine on two small fixture
// discs: what each node of the disc tree shows, where the panes sit by
// default, that a finished pane drag is stored for the next project window
// and a reset brings the default places back, layout files, how the panes'
// selections reach the cell view and its preview, and that an edit's begin
// notice halts everything that reads the shown blocks.
#include "DvdGui/source/ContentPanesWnd.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DvdGui/source/Resource.h"
#include "framework/core/CMemFile.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "tests/support/toolkit/ExtTestDockFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Registry key holding the test app's settings. SetUp and TearDown delete its whole tree so that
// no stored layout carries over from one test to the next.
const char kPanesSettingsPath[] = "Software\\Brannwick\\Kestrelux\\Settings";
// Same text as kContentPaneProfile in the header. The layout-file test compares ten bytes against
// it: the nine characters and the terminating zero.
const char kPanesProfile[] = "CFRMPRGR0";

// True when the panes' profile key exists under HKEY_CURRENT_USER, which means some layout has
// been stored. The key is opened read-only and closed at once, so the check itself writes nothing.
bool ProfileStored()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, CMyExtBarHostFrame::MakeProfilePath(kPanesProfile), 0, KEY_READ, &hKey) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(hKey);
    return true;
}

// The two discs are read once per suite and shared by every test, so tests may only read them.
// Each test gets a clean registry, docking style 0, a new paint manager, a 720 by 520 host window
// and a new content panes window filling it.
class ContentPanesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A disc that fails to read is left null. The suite does not stop here; SetUp then fails
        // every test with a clear message.
        s_pal1 = Read("pal1");
        s_menu = Read("ntscmenu");
    }
    static void TearDownTestSuite()
    {
        s_pal1.reset();
        s_menu.reset();
        PurgeUnusedVobData();
    }
    // Returns null instead of throwing when the fixture cannot be read. The recording log collects
    // messages but is never inspected.
    static std::unique_ptr<CDvd> Read(const char* fixture)
    {
        auto pDvd = std::make_unique<CDvd>();
        kxtest::RecordingLog log;
        if (!pDvd->Read(log, kxtest::FixturePath(fixture, "VIDEO_TS").c_str(), nullptr))
            pDvd.reset();
        return pDvd;
    }

    void SetUp() override
    {
        // Every test needs both discs, so a failed read stops each test here, before any window is
        // made.
        ASSERT_TRUE(s_pal1 && s_menu) << "the fixture discs read";
        m_app.SetRegistryKey("Brannwick");
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kPanesSettingsPath);
        CMyExtBarHostFrame::DeleteProfile(kPanesProfile);
        // Docking style 0 applies during every test. The drag test switches to 1 only for its last
        // drag, and TearDown puts -1 back.
        CExtControlBar::g_nDockingStyle = 0;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        HWND hHost = kxgui::CreateTestWindow(720, 520, "Content panes");
        ASSERT_NE(hHost, nullptr);
        m_host.Attach(hHost);
        // The host becomes the app's main window only for the test. TearDown clears this pointer
        // before the window is destroyed, so it never points at a dead window.
        m_app.m_pMainWnd = &m_host;
        m_panes = std::make_unique<CContentPanesWnd>();
        // Created at the host's full client size. The pane rectangles checked later therefore
        // measure the 720 by 520 area.
        ASSERT_TRUE(m_panes->Create("IV", WS_CHILD | WS_VISIBLE, CRect(0, 0, 720, 520), &m_host, IDC_CONTENT_PANES));
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The panes go first because they are children of the host. The pump after destroying the
        // host lets destruction messages run before the registry is cleaned.
        m_panes.reset();
        m_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_host.Detach());
        kxgui::PumpUntilIdle();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kPanesSettingsPath);
        CMyExtBarHostFrame::DeleteProfile(kPanesProfile);
        CExtControlBar::g_nDockingStyle = -1;
        // Releases MFC's temporary CWnd wrappers made during the test, for example by GetParent,
        // so none outlives its window.
        AfxDeleteTempMaps();
    }

    // Shows a node with no stored location. It then pumps until idle so that work done through
    // posted messages finishes before any check.
    void Show(CDvdObject* pNode)
    {
        m_panes->ShowNode(pNode, nullptr);
        kxgui::PumpUntilIdle();
    }
    CDomainContentWnd& Content() { return m_panes->GetDomainContent(); }
    CMyExtBarHostFrame& Frame() { return *m_panes->GetHostFrame(); }
    CExtControlBar& Bar(int nPane) { return *Frame().GetPaneBar(nPane); }
    // Forces the inner frame to lay out its bars, then dumps the dock layout as text. Two
    // placements count as the same exactly when their dumps are equal strings.
    std::string Layout(CContentPanesWnd& panes)
    {
        panes.GetHostFrame()->RecalcLayout();
        kxgui::PumpUntilIdle();
        return DumpDockLayout(panes.GetHostFrame());
    }
    // The strip's default place: alone in the top row.
    bool StripAtTop() { return Bar(Content().GetStripPane()).IsDockedAtTop(); }
    // Blocks behind the strip's tiles, in tile order, for comparison with what a domain or unit
    // should show.
    std::vector<CAngleBlock*> StripBlocks()
    {
        std::vector<CAngleBlock*> blocks;
        for (int i = 0; i < Content().GetStrip().GetTileCount(); ++i)
            blocks.push_back(Content().GetStrip().GetTile(i).pBlock);
        return blocks;
    }
    // The domain's blocks by index, the order the strip is expected to list them in.
    static std::vector<CAngleBlock*> BlocksOf(const CAngleBlockList& domain)
    {
        std::vector<CAngleBlock*> blocks;
        for (uint32_t i = 0; i < domain.GetBlockCount(); ++i)
            blocks.push_back(domain.GetBlock(i));
        return blocks;
    }
    // The window rectangle in the parent's client coordinates. The tests compare rectangles
    // relative to the inner frame this way.
    CRect RectIn(CWnd& wnd, CWnd& parent)
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        parent.ScreenToClient(&rc);
        return rc;
    }

    static std::unique_ptr<CDvd> s_pal1;
    static std::unique_ptr<CDvd> s_menu;
    CWinApp m_app{"Kestrelux"};
    CWnd m_host;
    std::unique_ptr<CContentPanesWnd> m_panes;
};

std::unique_ptr<CDvd> ContentPanesTest::s_pal1;
std::unique_ptr<CDvd> ContentPanesTest::s_menu;

TEST_F(ContentPanesTest, EachNodeShowsItsBlocksOrTheLogo)
{
    CDvd& dvd = *s_menu;
    CVts& vts = *dvd.GetVts(0);
    CLanguageUnit* pFrench = vts.GetLanguageUnits().GetUnit(1);
    ASSERT_NE(pFrench, nullptr);
    CBlockIndex used;
    pFrench->GetUsedBlocks(used);
    // The unit's used blocks, in the order GetUsedBlocks gives them, are what the strip should
    // list for the unit.
    const std::vector<CAngleBlock*> usedBlocks(used.GetData(), used.GetData() + used.GetSize());
    ASSERT_FALSE(usedBlocks.empty());
    // If the unit played the whole domain, the unit case could not be told apart from the
    // title-set case, so the test requires a strict subset.
    ASSERT_LT(usedBlocks.size(), size_t(vts.GetMenuDomain().GetBlockCount()))
        << "a language unit plays only part of its domain";

    struct Case
    {
        const char* what;
        CDvdObject* pNode;
        bool bDomain;
        std::vector<CAngleBlock*> blocks;
    };
    // The disc and the language unit list are not domains, so they show the logo, as a null node
    // does. In every case the logo is visible exactly when no domain shows, and the inner frame
    // exactly when one does.
    const Case cases[] = {
        {"the disc", &dvd, false, {}},
        {"the Video Manager", &dvd.GetVmg(), true, BlocksOf(dvd.GetVmg().GetMenuDomain())},
        {"a title set", &vts, true, BlocksOf(vts.GetTitleDomain())},
        {"a menu language unit", pFrench, true, usedBlocks},
        {"the language units", &vts.GetLanguageUnits(), false, {}},
        {"nothing", nullptr, false, {}},
    };
    for (const Case& c : cases)
    {
        Show(c.pNode);
        EXPECT_EQ(m_panes->IsDomainShown(), c.bDomain) << c.what;
        EXPECT_EQ(m_panes->GetLogo().IsWindowVisible() != FALSE, !c.bDomain) << c.what;
        EXPECT_EQ(Frame().IsWindowVisible() != FALSE, c.bDomain) << c.what;
        EXPECT_EQ(StripBlocks(), c.blocks) << c.what;
        // The cell view takes the block of the strip's caret tile, which is the first tile after a
        // fill with no location. With an empty strip it gets null.
        EXPECT_EQ(Content().GetCellView().GetBlock(), c.blocks.empty() ? nullptr : c.blocks.front()) << c.what;
    }
}

// A node shown with a location opens at that place: the strip's selection
// and the cell view's block, for a domain and for a language unit's blocks.
TEST_F(ContentPanesTest, ANodeShownWithALocationOpensThere)
{
    CVts& vts = *s_menu->GetVts(0);
    CLanguageUnit* pUnit = nullptr;
    // Looks for a unit with at least two used blocks. Selecting its last tile then differs from
    // the first tile a plain show selects.
    for (uint32_t i = 0; pUnit == nullptr && i < vts.GetLanguageUnits().GetUnitCount(); ++i)
    {
        CBlockIndex used;
        vts.GetLanguageUnits().GetUnit(i)->GetUsedBlocks(used);
        if (used.GetSize() >= 2)
            pUnit = vts.GetLanguageUnits().GetUnit(i);
    }
    ASSERT_NE(pUnit, nullptr) << "a menu language unit that plays two blocks or more";
    for (CDvdObject* pNode : {static_cast<CDvdObject*>(&vts), static_cast<CDvdObject*>(pUnit)})
    {
        SCOPED_TRACE(pNode == &vts ? "the title set" : "a menu language unit");
        Show(pNode);
        const std::vector<CAngleBlock*> blocks = StripBlocks();
        ASSERT_GE(blocks.size(), 2u);
        // the last tile selected, as the user left it
        CTileViewState state;
        // All three positions name the last index. With five blocks, for example, anchor, caret
        // and selected item are each 4.
        state.positions.Add(int32_t(blocks.size() - 1)); // anchor
        state.positions.Add(int32_t(blocks.size() - 1)); // caret
        state.positions.Add(int32_t(blocks.size() - 1));
        Content().GetStrip().SetViewState(state, true);
        kxgui::PumpUntilIdle();
        ASSERT_EQ(Content().GetCellView().GetBlock(), blocks.back());
        // Taken after the selection moved, so the location carries the last tile. The cell view
        // part should carry its block too.
        const CDomainContentLocation location = m_panes->GetLocation();

        // Showing the logo in between forces the second show to fill the panes anew, so the
        // selection can only come back from the location.
        Show(nullptr);
        m_panes->ShowNode(pNode, &location);
        kxgui::PumpUntilIdle();
        EXPECT_TRUE(m_panes->IsDomainShown());
        EXPECT_TRUE(m_panes->GetLocation().strip == location.strip);
        EXPECT_EQ(Content().GetCellView().GetBlock(), blocks.back());
    }
}

TEST_F(ContentPanesTest, ThePanesSitAtTheirDefaultPlaces)
{
    Show(s_menu->GetVts(0));
    CMyExtBarHostFrame& frame = Frame();
    // Four panes, in the order CDomainContentWnd::Create adds them: strip, video, sub-picture
    // tracks, audio tracks.
    ASSERT_EQ(frame.GetPaneCount(), 4);
    const char* const titles[] = {"Domain Content", "Video", "SubPicture Tracks", "Audio Tracks"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(frame.GetPane(i)->title, titles[i]);
        // The bars' control ids go up by one in pane order.
        EXPECT_EQ(Bar(i).GetDlgCtrlID(), 3224 + i);
    }
    // Each content control is created as a child of its pane's bar, not of the domain content
    // window.
    EXPECT_EQ(&Bar(Content().GetStripPane()), Content().GetStrip().GetParent());
    EXPECT_EQ(&Bar(Content().GetAudioPane()), Content().GetAudioTracks().GetParent());

    CRect rcFrame;
    frame.GetClientRect(&rcFrame);
    const CRect rcStrip = RectIn(Bar(Content().GetStripPane()), frame);
    EXPECT_TRUE(StripAtTop());
    EXPECT_EQ(rcStrip.top, 0);
    EXPECT_EQ(rcStrip.Width(), rcFrame.Width()) << "the strip along the whole top";
    // 180 is the height CDomainContentWnd::Create passes to AddPane for the strip.
    EXPECT_EQ(rcStrip.Height(), 180);

    // one tab group on the right, the video pane its first page and the last
    // one tabbed in, the audio tracks, its shown page
    CExtDynTabControlBar* pGroup = Bar(Content().GetVideoPane()).GetTabbedContainer();
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(Bar(Content().GetSubpicturePane()).GetTabbedContainer(), pGroup);
    EXPECT_EQ(Bar(Content().GetAudioPane()).GetTabbedContainer(), pGroup);
    EXPECT_TRUE(pGroup->IsDockedAtRight());
    // The sub-picture pane is tabbed onto video and audio onto sub-picture, so the one group holds
    // three tabs.
    EXPECT_EQ(pGroup->m_wndTabs.GetItemCount(), 3);
    EXPECT_EQ(pGroup->m_wndTabs.GetBarAt(0, true), &Bar(Content().GetVideoPane()));
    EXPECT_EQ(pGroup->GetSelectedPage(), &Bar(Content().GetAudioPane()));

    const CRect rcGroup = RectIn(*pGroup, frame);
    const CRect rcContent = RectIn(Content(), frame);
    // The domain content fills the remaining rectangle: from the strip's bottom to the frame's
    // bottom, and from the left edge to the group's left edge.
    EXPECT_EQ(rcGroup.right, rcFrame.right);
    EXPECT_GE(rcGroup.top, rcStrip.bottom);
    EXPECT_EQ(rcContent.top, rcStrip.bottom) << "the domain content in the rest";
    EXPECT_EQ(rcContent.right, rcGroup.left);
    EXPECT_EQ(rcContent.left, 0);
    EXPECT_EQ(rcContent.bottom, rcFrame.bottom);
    // The screenshot is saved for inspection only and is never compared.
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_host.m_hWnd), "content_panes_title_set.png");

    // a pane that takes the focus brings its tab forward
    Bar(Content().GetVideoPane()).SetFocus();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(pGroup->GetSelectedPage(), &Bar(Content().GetVideoPane()));
}

TEST_F(ContentPanesTest, AFinishedDragIsStoredForTheNextWindowAndResetBringsTheDefaultsBack)
{
    Show(s_menu->GetVts(0));
    // The host is activated so the scripted mouse input reaches its windows.
    kxgui::Activate(m_host.m_hWnd);
    const std::string defaults = Layout(*m_panes);
    CExtControlBar& strip = Bar(Content().GetStripPane());

    // from the caption's centre to a point near the frame's left edge,
    // handled while it is played, as a user's drag is
    const auto dragStrip = [&](bool bEscape)
    {
        CRect rcWindow;
        strip.GetWindowRect(&rcWindow);
        // m_rectCaption is relative to the bar's window, so adding it to the window's top-left
        // gives the caption centre in screen coordinates. The script wants frame client
        // coordinates.
        CPoint ptCaption = rcWindow.TopLeft() + strip.m_rectCaption.CenterPoint();
        Frame().ScreenToClient(&ptCaption);
        CRect rcFrame;
        Frame().GetClientRect(&rcFrame);
        // Four pixels in from the left edge at half the height. For a client area 500 pixels high
        // the drop point is (4, 250).
        const CPoint ptDrop(4, rcFrame.Height() / 2);
        kxgui::InputScript input;
        // The first move of 40 pixels starts the drag away from the press. The moves before and
        // onto the drop point carry it over the left edge.
        input.MoveTo(Frame().m_hWnd, ptCaption)
            .ButtonDown()
            .MoveTo(Frame().m_hWnd, ptCaption + CPoint(0, 40))
            .MoveTo(Frame().m_hWnd, ptDrop + CPoint(0, 10))
            .MoveTo(Frame().m_hWnd, ptDrop);
        // Escape arrives before the release, so the toolkit ends the drag as cancelled and the bar
        // keeps its place.
        if (bEscape)
            input.Key(VK_ESCAPE);
        input.ButtonUp();
        input.Play();
        // Waits for the release. The drag loop may swallow it, so a later button-down that arrives
        // while the button is already up also counts.
        EXPECT_TRUE(kxgui::PumpUntilMessage(
            [](const MSG& msg)
            {
                // the drag's own loop may have taken the release
                const bool bDown = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
                return msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP ||
                       (bDown && ::GetKeyState(VK_LBUTTON) >= 0);
            }))
            << "the release that ends the drag of the strip";
        // The script must finish before the final pump, so that no scripted input arrives after
        // the checks.
        input.Wait();
        kxgui::PumpUntilIdle();
    };

    dragStrip(false);
    EXPECT_TRUE(strip.IsDockedAtLeft());
    // A finished drag stores the profile by itself; this test never calls a save.
    EXPECT_TRUE(ProfileStored());
    const std::string moved = Layout(*m_panes);
    EXPECT_NE(moved, defaults);
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_host.m_hWnd), "content_panes_strip_moved.png");

    // The stored profile is deleted so the next check shows whether the cancelled drag wrote one.
    CMyExtBarHostFrame::DeleteProfile(kPanesProfile);
    dragStrip(true);
    EXPECT_FALSE(ProfileStored()) << "a cancelled drag stores nothing";
    EXPECT_EQ(Layout(*m_panes), moved);
    // The profile was deleted before the cancelled drag, so this explicit save stores the moved
    // layout for the second window to load.
    ASSERT_TRUE(Frame().SaveBarState());

    auto pSecond = std::make_unique<CContentPanesWnd>();
    // The second window gets a different control id from its sibling under the same host.
    ASSERT_TRUE(pSecond->Create("IV", WS_CHILD | WS_VISIBLE, CRect(0, 0, 720, 520), &m_host, IDC_CONTENT_PANES + 1));
    pSecond->ShowNode(s_menu->GetVts(0), nullptr);
    // Both windows use the same profile name, so the second one starts from the moved layout.
    EXPECT_EQ(Layout(*pSecond), moved) << "the next window starts with the stored layout";

    // the reset command resets every project window
    m_panes->ResetLayout();
    pSecond->ResetLayout();
    EXPECT_FALSE(ProfileStored());
    EXPECT_EQ(Layout(*m_panes), defaults);
    EXPECT_EQ(Layout(*pSecond), defaults);
    EXPECT_TRUE(StripAtTop());
    // After a reset, the audio pane leads the tab group in each window, just as in a fresh layout.
    for (CContentPanesWnd* pPanes : {m_panes.get(), pSecond.get()})
    {
        CMyExtBarHostFrame& frame = *pPanes->GetHostFrame();
        CDomainContentWnd& content = pPanes->GetDomainContent();
        CExtDynTabControlBar* pGroup = frame.GetPaneBar(content.GetVideoPane())->GetTabbedContainer();
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->GetSelectedPage(), frame.GetPaneBar(content.GetAudioPane()))
            << "the last pane tabbed in is in front";
    }

    // in the marker style a cancelled drag stores nothing either
    CExtControlBar::g_nDockingStyle = 1;
    dragStrip(true);
    CExtControlBar::g_nDockingStyle = 0;
    EXPECT_FALSE(ProfileStored()) << "a cancelled drag in the marker style stores nothing";
    m_panes->ResetLayout();
}

TEST_F(ContentPanesTest, AutoHidingAPaneByItsCaptionButtonIsStoredAndResetDocksItAgain)
{
    Show(s_menu->GetVts(0));
    kxgui::Activate(m_host.m_hWnd);
    const std::string defaults = Layout(*m_panes);
    CExtControlBar& strip = Bar(Content().GetStripPane());
    // The test relies on the strip having exactly one caption button, and clicks that button to
    // auto-hide the strip.
    ASSERT_EQ(strip.m_arrNcButtons.GetSize(), 1);
    CExtBarNcAreaButton* pButton = strip.m_arrNcButtons[0];
    ASSERT_TRUE(pButton->OnQueryVisibility());
    CRect rcWindow;
    strip.GetWindowRect(&rcWindow);
    CPoint pt = rcWindow.TopLeft() + pButton->m_rc.CenterPoint();
    Frame().ScreenToClient(&pt);
    // arriving from elsewhere: a button only takes a press it hovers
    kxgui::InputScript input;
    // The pointer first rests 60 pixels below the button and then moves onto it, so the button is
    // hovered before the press.
    input.MoveTo(Frame().m_hWnd, pt + CPoint(0, 60)).MoveTo(Frame().m_hWnd, pt).ButtonDown().ButtonUp();
    input.Send();
    ASSERT_TRUE(kxgui::PumpUntil([&strip] { return strip.IsAutoHideMode(); }))
        << "the click on the caption button to auto-hide the strip";
    EXPECT_TRUE(ProfileStored());
    const std::string hidden = Layout(*m_panes);
    EXPECT_NE(hidden, defaults);

    auto pSecond = std::make_unique<CContentPanesWnd>();
    ASSERT_TRUE(pSecond->Create("IV", WS_CHILD | WS_VISIBLE, CRect(0, 0, 720, 520), &m_host, IDC_CONTENT_PANES + 1));
    pSecond->ShowNode(s_menu->GetVts(0), nullptr);
    // The first window's pane index works in the second window because both add their panes in the
    // same order.
    EXPECT_TRUE(pSecond->GetHostFrame()->GetPaneBar(Content().GetStripPane())->IsAutoHideMode())
        << "the next window starts with the stored layout";
    EXPECT_EQ(Layout(*pSecond), hidden);

    m_panes->ResetLayout();
    pSecond->ResetLayout();
    EXPECT_FALSE(strip.IsAutoHideMode());
    EXPECT_EQ(Layout(*m_panes), defaults);
    EXPECT_EQ(Layout(*pSecond), defaults);
    EXPECT_TRUE(StripAtTop());
}

TEST_F(ContentPanesTest, ALayoutFileRestoresAMovedPaneAndOneWithoutLayoutOrABadOneChangesNothing)
{
    Show(s_menu->GetVts(0));
    const std::string defaults = Layout(*m_panes);
    // Docks the strip at the left by a direct call instead of a drag. This gives a known layout
    // that differs from the default.
    ASSERT_TRUE(Bar(Content().GetStripPane()).DockAtFrameEdge(PANE_DOCK_LEFT, false, &Frame(), true));
    const std::string moved = Layout(*m_panes);
    ASSERT_NE(moved, defaults);

    CMemFile saved;
    ASSERT_TRUE(m_panes->SaveLayoutFile(saved));
    std::vector<uint8_t> body(size_t(saved.GetLength()));
    saved.SeekToBegin();
    ASSERT_EQ(saved.Read(body.data(), UINT(body.size())), body.size());
    // tag, name length, the name with its zero, the flag, the state's length
    const size_t kStateAt = 4 + 4 + 10 + 1 + 4;
    ASSERT_GT(body.size(), kStateAt);
    // The tag and the name length 10, each a little-endian 32-bit word, fill the first eight
    // bytes.
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 8), (std::vector<uint8_t>{101, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[8]), 10), std::string(kPanesProfile, 10));
    // Flag 1 at byte 18: a state length and a state follow.
    EXPECT_EQ(body[18], 1);

    // Each load case below starts from the default layout. A load that does not apply must leave
    // that layout unchanged.
    m_panes->ResetLayout();
    ASSERT_EQ(Layout(*m_panes), defaults);

    // a layout that cannot be taken, here because the frame's state is
    // being serialised already, is saved as none
    ASSERT_TRUE(CExtControlBar::BeginFrameStateSerializing(&Frame(), false));
    CMemFile untaken;
    const bool bSavedUntaken = m_panes->SaveLayoutFile(untaken);
    CExtControlBar::EndFrameStateSerializing(&Frame());
    EXPECT_TRUE(bSavedUntaken);
    // The expected file is the first 19 bytes with the flag set to 0: tag, length, name, flag, and
    // no state length.
    std::vector<uint8_t> noState(body.begin(), body.begin() + 19);
    noState[18] = 0;
    std::vector<uint8_t> untakenBody(size_t(untaken.GetLength()));
    untaken.SeekToBegin();
    // An empty file would leave the vector without storage to read into, so the read is skipped.
    if (!untakenBody.empty())
        untaken.Read(untakenBody.data(), UINT(untakenBody.size()));
    EXPECT_EQ(untakenBody, noState) << "the tag, the name and flag 0";

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool bLoads;
        bool bApplies; // the panes take the saved layout
    };
    std::vector<uint8_t> wrongTag = body;
    wrongTag[0] = 102;
    std::vector<uint8_t> otherName = body;
    // Byte 16 is the name's ninth character, the last before its zero. Changing it names another
    // profile.
    otherName[16] = '1';
    std::vector<uint8_t> unknownFlag = body;
    unknownFlag[18] = 2;
    std::vector<uint8_t> garbage = body;
    // The header stays valid, but every state byte from 23 on becomes the same filler value.
    std::fill(garbage.begin() + kStateAt, garbage.end(), uint8_t(0xA5));
    // The first case cuts the file at 21 bytes, two bytes into the four-byte state length. The
    // only case that applies the layout comes last, because it also stores the profile, and every
    // earlier case checks that none is stored.
    const Case cases[] = {
        {"a file that ends inside the state's length", std::vector<uint8_t>(body.begin(), body.begin() + 21), false,
         false},
        {"a wrong tag", wrongTag, false, false},
        {"another profile", otherName, false, false},
        {"a file that ends inside the state", std::vector<uint8_t>(body.begin(), body.end() - 8), true, false},
        {"no state stored", noState, true, false},
        {"flag 2", unknownFlag, true, false},
        {"a state that cannot be applied", garbage, true, false},
        {"the saved file", body, true, true},
    };
    for (const Case& c : cases)
    {
        CMemFile file(c.bytes.data(), UINT(c.bytes.size()));
        EXPECT_EQ(m_panes->LoadLayoutFile(file), c.bLoads) << c.what;
        EXPECT_EQ(Layout(*m_panes), c.bApplies ? moved : defaults) << c.what;
        EXPECT_EQ(ProfileStored(), c.bApplies) << c.what;
    }

    // a file that cannot take the layout
    BYTE full[8];
    CMemFile tooSmall(full, sizeof(full), 0);
    EXPECT_FALSE(m_panes->SaveLayoutFile(tooSmall));
}

TEST_F(ContentPanesTest, TheInnerFrameMakesItsOwnContainersAndBuildsNoBarsMenus)
{
    CMyExtBarHostFrame& frame = Frame();
    CExtDynTabControlBar* pTabbed = nullptr;
    // The frame answers the toolkit's create messages with 1 and hands back its own subclass. The
    // test deletes each bar itself because it is never attached to a window.
    EXPECT_EQ(frame.SendMessage(CExtControlBar::g_nMsgCreateTabbedBar, reinterpret_cast<WPARAM>(&pTabbed)), 1);
    EXPECT_NE(dynamic_cast<CMyExtDynTabControlBar*>(pTabbed), nullptr);
    delete pTabbed;
    CExtDynControlBar* pDyn = nullptr;
    EXPECT_EQ(frame.SendMessage(CExtControlBar::g_nMsgCreateDynBar, reinterpret_cast<WPARAM>(&pDyn)), 1);
    EXPECT_NE(dynamic_cast<CMyExtDynControlBar*>(pDyn), nullptr);
    delete pDyn;

    for (WORD nEvent : {WORD(1), WORD(5), WORD(12)})
    {
        // Events 1 and 5 are answered with 1 and event 12 with 0, all for the first pane's bar.
        CExtControlBar::POPUP_MENU_EVENT_DATA data(nEvent, nullptr, &Bar(0), CPoint(0, 0), WM_CONTEXTMENU);
        EXPECT_EQ(frame.SendMessage(CExtControlBar::g_nMsgConstructPopupMenu, reinterpret_cast<WPARAM>(&data)),
                  nEvent == 12 ? 0 : 1)
            << nEvent;
    }
}

TEST_F(ContentPanesTest, ADomainWithoutBlocksEmptiesEveryPane)
{
    // pal1's Video Manager has no menu blocks. The title set is shown first so that each pane has
    // something to lose when the empty domain is shown.
    ASSERT_EQ(s_pal1->GetVmg().GetMenuDomain().GetBlockCount(), 0u);
    Show(s_pal1->GetVts(0));
    ASSERT_GT(Content().GetStrip().GetTileCount(), 0);
    ASSERT_GT(Content().GetAudioTracks().GetList().GetItemCount(), 0);
    ASSERT_GT(Content().GetVideoInfo().GetList().GetItemCount(), 0);

    // The domain is shown, yet with no blocks every panel is left empty.
    Show(&s_pal1->GetVmg());
    EXPECT_TRUE(m_panes->IsDomainShown());
    EXPECT_EQ(Content().GetStrip().GetTileCount(), 0);
    EXPECT_EQ(Content().GetCellView().GetBlock(), nullptr);
    EXPECT_EQ(Content().GetAudioTracks().GetList().GetItemCount(), 0);
    EXPECT_EQ(Content().GetSubpictureTracks().GetList().GetItemCount(), 0);
    EXPECT_EQ(Content().GetVideoInfo().GetList().GetItemCount(), 0);
}

TEST_F(ContentPanesTest, TheStripSelectionGoesToTheCellViewAndBeyondTheBlocksClearsIt)
{
    CAngleBlockList& domain = s_menu->GetVts(0)->GetTitleDomain();
    ASSERT_GE(domain.GetBlockCount(), 2u);
    Show(s_menu->GetVts(0));
    // Index of the last VOBU of block 1's first ILVU.
    const int nLastVobu = int(domain.GetBlock(1)->GetIlvu(0)->GetVobuCount()) - 1;
    struct Case
    {
        int nItem;
        int nVobu;
        CAngleBlock* pExpected;
    };
    const Case cases[] = {
        {1, 0x10000 + nLastVobu, domain.GetBlock(1)},
        {int(domain.GetBlockCount()), 0, nullptr},
        {-1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Zeroed so every field the test does not set reads as zero.
        NMBLOCKLIST record = {};
        record.hdr.hwndFrom = Content().GetStrip().m_hWnd;
        record.hdr.idFrom = IDC_DOMAIN_STRIP;
        record.hdr.code = UINT(BLN_SELCHANGED);
        record.nItem = c.nItem;
        record.nVobu = c.nVobu;
        // The notification is sent straight to the domain content window, the way the strip's
        // selection reaches it.
        Content().SendMessage(WM_NOTIFY, IDC_DOMAIN_STRIP, reinterpret_cast<LPARAM>(&record));
        EXPECT_EQ(Content().GetCellView().GetBlock(), c.pExpected) << c.nItem;
    }
}

TEST_F(ContentPanesTest, ChoosingATrackMakesThePreviewPlayItsStream)
{
    Show(s_pal1->GetVts(0));
    CCellPreviewWnd& preview = Content().GetCellView().GetPreview();

    // the second audio track's first stream row, chosen in the list
    CTreeListCtrl& audio = Content().GetAudioTracks().GetList();
    // The first row's next sibling is the second top-level row, the second audio track.
    CTreeListItem* pSecond = audio.GetFirstItem() != nullptr ? audio.GetFirstItem()->m_pNext : nullptr;
    ASSERT_NE(pSecond, nullptr) << "pal1 has two audio tracks";
    audio.SelectItem(pSecond, 0, false, false);
    kxgui::PumpUntilIdle();
    const CTrackListLocation chosenAudio = Content().GetAudioTracks().GetLocation();
    // Track indices count from zero, so the second track is 1.
    EXPECT_EQ(chosenAudio.track, 1);
    const CPreviewState afterAudio = preview.GetState();
    EXPECT_EQ(afterAudio.dwAudioValue, 1u) << "the track";
    EXPECT_NE(afterAudio.audio[0], 0) << "a stream of the track";

    CTreeListCtrl& subpictures = Content().GetSubpictureTracks().GetList();
    ASSERT_NE(subpictures.GetFirstItem(), nullptr) << "pal1 has a sub-picture track";
    // The first child of the first sub-picture track is one of its stream rows.
    CTreeListItem* pStream = subpictures.GetFirstItem()->m_pChild;
    ASSERT_NE(pStream, nullptr);
    subpictures.SelectItem(pStream, 0, false, false);
    kxgui::PumpUntilIdle();
    const CPreviewState afterSubpicture = preview.GetState();
    EXPECT_EQ(afterSubpicture.dwSubpictureValue, 0u) << "the track";
    EXPECT_EQ(afterSubpicture.nSubpicture, Content().GetSubpictureTracks().GetLocation().stream);
    EXPECT_GE(afterSubpicture.nSubpicture, 0);
}

TEST_F(ContentPanesTest, TheTrackRowsChosenAtFirstPlayStreamsTheDiscCarries)
{
    Show(s_pal1->GetVts(0));
    kxgui::PumpUntilIdle();
    const CTrackListLocation audio = Content().GetAudioTracks().GetLocation();
    const CTrackListLocation subpicture = Content().GetSubpictureTracks().GetLocation();
    // On first show the track rows are selected, so neither location names a stream.
    ASSERT_EQ(audio.stream, -1) << "a track row is selected";
    ASSERT_EQ(subpicture.stream, -1) << "a track row is selected";

    CTreeListItem* pAudioStream = Content().GetAudioTracks().GetList().GetFirstItem()->m_pChild;
    CTreeListItem* pSubpictureStream = Content().GetSubpictureTracks().GetList().GetFirstItem()->m_pChild;
    ASSERT_NE(pAudioStream, nullptr);
    ASSERT_NE(pSubpictureStream, nullptr);
    const CAngleBlockList& domain = s_pal1->GetVts(0)->GetTitleDomain();
    const BYTE nCoding = domain.GetStreams().GetAudio(0)->GetCodingMode();
    const CPreviewState state = Content().GetCellView().GetPreview().GetState();
    // The preview's audio ids are built from the first track's coding mode and the data byte of
    // its first stream row.
    EXPECT_EQ(state.audio[0], GetAudioStreamId(nCoding, BYTE(pAudioStream->m_dwData)));
    EXPECT_EQ(state.audio[1], GetAudioSubstreamId(nCoding, BYTE(pAudioStream->m_dwData)));
    EXPECT_EQ(state.nSubpicture, int(pSubpictureStream->m_dwData));
}

TEST_F(ContentPanesTest, TheBeginOfAnEditHaltsThumbnailsPlaybackAndPolling)
{
    Show(s_pal1->GetVts(0));
    CCellPreviewWnd& preview = Content().GetCellView().GetPreview();
    ASSERT_NE(preview.GetUnit(), nullptr);

    // This is the call made when an edit begins. Thumbnails, the player and playback must all
    // stop, because the blocks they read may change.
    m_panes->OnActionBegun();
    EXPECT_FALSE(Content().GetStrip().IsThumbnailPassActive());
    EXPECT_FALSE(preview.IsPlayerOpen());
    EXPECT_FALSE(preview.IsPlaying());

    // the refill after the edit starts everything again
    Show(s_pal1->GetVts(0));
    // After the refill, the preview unit is the first ILVU of the domain's first block.
    EXPECT_EQ(preview.GetUnit(), s_pal1->GetVts(0)->GetTitleDomain().GetBlock(0)->GetIlvu(0));
}

TEST_F(ContentPanesTest, ResetDocksAnAutoHiddenTrackGroupAgainAndShowsEachOfItsPanes)
{
    Show(s_menu->GetVts(0));
    kxgui::Activate(m_host.m_hWnd);
    const std::string defaults = Layout(*m_panes);
    const int trackPanes[] = {Content().GetVideoPane(), Content().GetSubpicturePane(), Content().GetAudioPane()};
    // The audio pane's tabbed container is the whole track group, which owns the caption button
    // clicked below.
    CExtControlBar* pGroup = Bar(Content().GetAudioPane()).GetTabbedContainer();
    ASSERT_NE(pGroup, nullptr);
    const CRect rcGroup = RectIn(*pGroup, Frame());
    ASSERT_EQ(pGroup->m_arrNcButtons.GetSize(), 1);
    CExtBarNcAreaButton* pButton = pGroup->m_arrNcButtons[0];
    ASSERT_TRUE(pButton->OnQueryVisibility());
    CRect rcWindow;
    pGroup->GetWindowRect(&rcWindow);
    CPoint pt = rcWindow.TopLeft() + pButton->m_rc.CenterPoint();
    Frame().ScreenToClient(&pt);
    // arriving from elsewhere: a button only takes a press it hovers
    kxgui::InputScript input;
    input.MoveTo(Frame().m_hWnd, pt + CPoint(-60, 0)).MoveTo(Frame().m_hWnd, pt).ButtonDown().ButtonUp();
    input.Send();
    ASSERT_TRUE(kxgui::PumpUntil([pGroup] { return pGroup->IsAutoHideMode(); }))
        << "the click on the track group's caption button to auto-hide it";
    // the mouse leaves the pane that slid out, which slides back in
    CExtDynAutoHideSlider* pSlider =
        static_cast<CExtDockBar*>(Frame().GetControlBar(AFX_IDW_DOCKBAR_RIGHT))->GetAutoHideArea()->GetSlider();
    kxgui::InputScript away;
    // (40, 300) lies far from the right edge, so the slid-out group closes again.
    away.MoveTo(Frame().m_hWnd, CPoint(40, 300));
    away.Send();
    ASSERT_TRUE(kxgui::PumpUntil([pSlider] { return !pSlider->IsShowingBar(); })) << "the slider closes";

    // twice: the first reset must leave nothing the second one repairs
    for (int nReset = 1; nReset <= 2; ++nReset)
    {
        SCOPED_TRACE(nReset);
        // as the reset command does it, out of sight
        m_host.ShowWindow(SW_HIDE);
        m_panes->ResetLayout();
        m_host.ShowWindow(SW_SHOW);
        EXPECT_EQ(Layout(*m_panes), defaults);
        for (int nPane : trackPanes)
        {
            CExtControlBar& bar = Bar(nPane);
            EXPECT_TRUE(bar.IsVisible()) << nPane;
            EXPECT_FALSE(bar.IsAutoHideMode()) << nPane;
            CExtDynTabControlBar* pNewGroup = bar.GetTabbedContainer();
            ASSERT_NE(pNewGroup, nullptr) << nPane;
            EXPECT_TRUE(pNewGroup->IsWindowVisible()) << nPane;
            EXPECT_FALSE(pNewGroup->IsAutoHideMode()) << nPane;
            EXPECT_TRUE(pNewGroup->IsDockedAtRight()) << nPane;
            const CRect rcNow = RectIn(*pNewGroup, Frame());
            // CRect has no printer in the test, so the message spells out both rectangles' sides.
            EXPECT_EQ(rcNow, rcGroup) << "the group's place at first: " << rcGroup.left << "," << rcGroup.top << ","
                                      << rcGroup.right << "," << rcGroup.bottom << " now " << rcNow.left << ","
                                      << rcNow.top << "," << rcNow.right << "," << rcNow.bottom;
            const int nItem = pNewGroup->m_wndTabs.FindBarItem(&bar);
            ASSERT_GE(nItem, 0) << nPane;
            // Each pane must show its own tab, not just sit in the group.
            EXPECT_TRUE(pNewGroup->m_wndTabs.GetItem(nItem)->IsVisible()) << "the pane's tab shows " << nPane;
            EXPECT_TRUE(pNewGroup->m_wndTabs.IsWindowVisible()) << "the group's tabs show";
        }
        EXPECT_EQ(Bar(Content().GetVideoPane()).GetTabbedContainer()->GetSelectedPage(), &Bar(Content().GetAudioPane()))
            << "the last pane tabbed in is in front";
        EXPECT_TRUE(Content().GetAudioTracks().IsWindowVisible());
    }
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_host.m_hWnd), "content_panes_reset_after_auto_hidden_group.png");
}

} // namespace
