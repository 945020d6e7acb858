// The disc tree pane under Wine on fixture discs: the domains and sizes it
// shows, its places, its context menus chosen with real input, the edits
// behind them as revisions of the document, and its keys.
#include "DvdGui/source/DvdTreePane.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "tests/support/MultiAngleDiscTestSupport.h"
#include "DVD/source/NodePath.h"
#include "DVD/source/PGC.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/DomainRows.h"
#include "DvdGui/core/GuiText.h"
#include "DvdGui/source/DvdDoc.h"
#include "DvdGui/source/Options.h"
#include "DvdGui/source/Resource.h"
#include "DvdGui/source/SelectAngleDlg.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/PopupStage.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Control id of the pane inside the host window; TreeHostProc reacts only to notices that carry
// it.
const UINT kPaneId = 61;
// Profile keys wiped before and after each test, so saved column widths and options cannot carry
// over from one test to the next.
const char kTreeSettingsPath[] = "Software\\Brannwick\\Kestrelux\\Settings";
const char kTreeOptionsPath[] = "Software\\Brannwick\\Kestrelux\\Kestrelux Options";

// Every node announced by the pane's TLN_SELCHANGED notice, in order; SetUp clears it.
std::vector<CDvdObject*> g_selected;

// Window procedure of the plain host window: it records the node from the pane's selection notice
// and leaves everything else to the default procedure.
LRESULT CALLBACK TreeHostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && wParam == kPaneId)
    {
        const NMDVDTREE* pNotice = reinterpret_cast<const NMDVDTREE*>(lParam);
        if (int(pNotice->hdr.code) == TLN_SELCHANGED)
            g_selected.push_back(pNotice->pNode);
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// The pane with the angle choice a user would make in the popup.
class AnglePane : public CDvdTreePane
{
public:
    // Value returned from ChooseAngle; the default of -1 is the cancelled choice, after which
    // StripAnglesKeepsTheChosenAngle expects no revision.
    int nChosen = -1;
    // How many angles the last ChooseAngle call offered; it stays as it was when the pane never
    // asks.
    int nOffered = 0;

protected:
    // Stands in for the popup so no dialog opens: it records the angle count and answers with
    // nChosen.
    int ChooseAngle(const CAngleBlockArray&, const CAngleMap& angleMap) override
    {
        nOffered = int(angleMap.GetSize());
        return nChosen;
    }
};

// One entry of an open popup menu; OpenMenu stores a separator as id 0, text "-" and disabled.
struct MenuEntry
{
    UINT id;
    std::string text;
    std::string accel;
    bool enabled;
};

class DvdTreePaneTest : public ::testing::Test
{
protected:
    // Gives each test a clean profile, a paint manager, no menu animation and a host window that
    // is also the application's main window.
    void SetUp() override
    {
        m_app.SetRegistryKey("Brannwick");
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTreeSettingsPath);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTreeOptionsPath);
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        // the menu takes keys only once it is shown in full
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        g_selected.clear();
        HWND hHost = kxgui::CreateTestWindow(360, 300, "Disc tree", TreeHostProc);
        ASSERT_NE(hHost, nullptr);
        m_host.Attach(hHost);
        m_app.m_pMainWnd = &m_host;
        // The document belongs to the fixture, not to a frame, so it must not delete itself.
        m_doc.m_bAutoDelete = FALSE;
        // A limit of 10 leaves room for every revision one test makes;
        // EachDomainEditIsOneRevisionOfItsOperation reaches six, the import plus five edits.
        g_nRevisionLimit = 10;
    }
    // Order matters here: the pane goes before its host, messages are pumped so destruction
    // completes, then the disc data is dropped, unused VOB data purged, the profile wiped and the
    // options reapplied from it.
    void TearDown() override
    {
        m_pane.reset();
        m_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_host.Detach());
        kxgui::PumpUntilIdle();
        m_doc.DeleteContents();
        PurgeUnusedVobData();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTreeSettingsPath);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTreeOptionsPath);
        ApplyOptions();
        AfxDeleteTempMaps();
    }

    // Reads the fixture's VIDEO_TS folder into the document's current disc; the log is thrown
    // away.
    bool Import(const char* fixture)
    {
        kxtest::RecordingLog log;
        return m_doc.GetCurrentDvd().Read(log, kxtest::FixturePath(fixture, "VIDEO_TS").c_str(), nullptr);
    }
    bool ImportFolder(const std::string& folder)
    {
        kxtest::RecordingLog log;
        return m_doc.GetCurrentDvd().Read(log, folder.c_str(), nullptr);
    }

    // Builds the pane, or a given subclass such as AnglePane, as a child of the host under the id
    // TreeHostProc listens for. Calling it again replaces the previous pane, which the
    // column-width test relies on.
    void MakePane(std::unique_ptr<CDvdTreePane> pane = nullptr)
    {
        m_pane = pane ? std::move(pane) : std::make_unique<CDvdTreePane>();
        ASSERT_TRUE(m_pane->Create("tree", WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 300), &m_host, kPaneId));
        kxgui::PumpUntilIdle();
    }
    // Fills from the document's disc and pumps until painted, so item rectangles are valid for the
    // clicks that follow.
    void Fill(const CDvdTreeLocation* pLocation = nullptr)
    {
        m_pane->Fill(&m_doc.GetCurrentDvd(), pLocation);
        m_pane->UpdateWindow();
        kxgui::PumpUntilIdle();
    }
    CTreeListCtrl& Tree() { return m_pane->GetTree(); }

    // Reads m_dwData the same way as the pane's own helper, but needs a non-null item.
    static CDvdObject* NodeOf(CTreeListItem* pItem) { return reinterpret_cast<CDvdObject*>(pItem->m_dwData); }
    // Linear search from the first item through GetNextItem; null when the node has no row.
    CTreeListItem* ItemOf(const CDvdObject* pNode)
    {
        for (CTreeListItem* p = Tree().GetFirstItem(); p != nullptr; p = Tree().GetNextItem(p))
            if (NodeOf(p) == pNode)
                return p;
        return nullptr;
    }

    void Pump()
    {
        // Messages are pumped through MFC pre-translation, so the pane's PreTranslateMessage sees
        // typed keys as it would in the running application.
        kxgui::PumpUntilIdle([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; });
    }
    // A point inside the item's row, in the tree's client area.
    CPoint PointOf(CTreeListItem* pItem)
    {
        // Scrolling and a layout pass come first, so GetItemRect gives the row's current place.
        Tree().EnsureVisible(pItem, 0);
        Tree().RecalcLayout();
        Tree().UpdateWindow();
        kxgui::PumpUntilIdle();
        CRect rc;
        Tree().GetItemRect(pItem, &rc);
        // in the "Size" column: clear of the tree's buttons
        return CPoint(rc.left + Tree().GetColumnWidth(0) + 20, rc.CenterPoint().y);
    }
    // Right-clicks the item (or empty space below the rows) and answers the
    // entries of the menu that opened; none when no menu opened.
    std::vector<MenuEntry> OpenMenu(CTreeListItem* pItem)
    {
        kxgui::Activate(m_host.m_hWnd);
        // With no item the click lands at x = 40, 5 pixels above the bottom of the item area,
        // below the last row of these small fixtures.
        CPoint pt = pItem != nullptr ? PointOf(pItem) : CPoint(40, Tree().GetItemAreaRect().bottom - 5);
        kxgui::Click(Tree().m_hWnd, pt, true);
        Pump();
        std::vector<MenuEntry> entries;
        CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
        if (pMenu == nullptr)
            return entries;
        // Entries are read only once the menu takes keys, because Choose drives it by keyboard;
        // the wait gives up after 5000 ms.
        EXPECT_TRUE(kxgui::PumpUntil(kxtest::IsMenuTakingKeys, 5000, [this] { Pump(); }))
            << "the context menu to take keys";
        for (int i = 0; i < pMenu->ItemGetCount(); ++i)
        {
            if (pMenu->GetItemAt(i).IsSeparator())
                entries.push_back({0, "-", "", false});
            else
                entries.push_back({pMenu->ItemGetCmdID(i), std::string(pMenu->ItemGetText(i)),
                                   std::string(pMenu->ItemGetAccelText(i)), pMenu->GetItemAt(i).IsEnabled()});
        }
        return entries;
    }
    // Chooses the command in the open menu with the arrow keys and Enter.
    void Choose(const std::vector<MenuEntry>& entries, UINT nID)
    {
        // Presses Down once for each enabled command up to and including the target, skipping
        // separators and greyed entries. In the disc menu, Enable all operations takes three
        // presses: Hide menu transitions, Convert menus to still, then the target, with the greyed
        // Remove Parental Management skipped.
        for (const MenuEntry& e : entries)
        {
            if (e.id == 0 || !e.enabled)
                continue;
            kxtest::PressMenuKey(VK_DOWN);
            Pump();
            if (e.id == nID)
                break;
        }
        kxtest::PressMenuKey(VK_RETURN);
        Pump();
        // Enter runs the command and closes the menu, so no popup may still be tracked.
        ASSERT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), nullptr);
    }
    // A key as the user types it, then the windows' pre-translation.
    void Type(WORD vk, bool bCtrl, bool bShift)
    {
        // Modifiers go down before the key and come up after it in reverse order, as when a user
        // holds them.
        kxgui::InputScript script;
        if (bCtrl)
            script.KeyDown(VK_CONTROL);
        if (bShift)
            script.KeyDown(VK_SHIFT);
        script.Key(vk);
        if (bShift)
            script.KeyUp(VK_SHIFT);
        if (bCtrl)
            script.KeyUp(VK_CONTROL);
        script.Send();
        Pump();
    }
    void CloseMenu()
    {
        kxtest::PressMenuKey(VK_ESCAPE);
        Pump();
    }
    void RunFromMenu(CTreeListItem* pItem, UINT nID)
    {
        // An empty list means no menu opened, which would leave nothing to choose.
        const std::vector<MenuEntry> entries = OpenMenu(pItem);
        ASSERT_FALSE(entries.empty());
        Choose(entries, nID);
    }

    // Number of document revisions; right after an import, before any edit, the tests expect 1.
    int Revisions() { return m_doc.GetRevisions().GetSize(); }

    CWinApp m_app{"Kestrelux"};
    CWnd m_host;
    CDvdDoc m_doc;
    std::unique_ptr<CDvdTreePane> m_pane;
};

// Checks the tree's shape and its size column on a disc with two title sets, then the over-target
// colouring with a 1 Mb target, then that switching OPSS off leaves column 1 empty.
TEST_F(DvdTreePaneTest, FillShowsTheDomainsWithTheirSizes)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    ASSERT_TRUE(Import("twovts"));
    MakePane();
    Fill();
    CDvd& dvd = m_doc.GetCurrentDvd();
    CTreeListItem* pTop = Tree().GetFirstItem();
    ASSERT_NE(pTop, nullptr);
    EXPECT_STREQ(pTop->GetText(0), "DVD");
    EXPECT_EQ(NodeOf(pTop), &dvd);
    // The disc row is the only top-level item.
    EXPECT_EQ(pTop->m_pNext, nullptr);
    // the Video Manager and both title sets, in the disc's order
    std::vector<std::string> names;
    for (CTreeListItem* p = pTop->m_pChild; p != nullptr; p = p->m_pNext)
        names.push_back(p->GetText(0));
    ASSERT_EQ(names.size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(names[i], std::string(dvd.GetChildName(i)));
    // Every row, at any depth, is one of the four shown kinds and carries an image.
    for (CTreeListItem* p = pTop; p != nullptr; p = Tree().GetNextItem(p))
    {
        const uint8_t nKind = NodeOf(p)->GetKind();
        EXPECT_TRUE(nKind == DVDNODE_DVD || nKind == DVDNODE_VMG || nKind == DVDNODE_VTS ||
                    nKind == DVDNODE_LANGUAGE_UNIT)
            << int(nKind);
        EXPECT_NE(p->GetState() & TLIS_SHOWIMAGE, 0u);
    }
    // sizes, with the default "OPSS" on; the disc fits the default target
    EXPECT_STREQ(pTop->GetText(1), FormatMegabytes(dvd.GetOutputSize()));
    CVts& vts = *dvd.GetVts(1);
    CTreeListItem* pVts = ItemOf(&vts);
    ASSERT_NE(pVts, nullptr);
    // A title set's size counts its IFO twice plus its menu and title VOBs.
    EXPECT_STREQ(pVts->GetText(1),
                 FormatMegabytes(2 * vts.GetIfoSize() + vts.GetMenuVobSize() + vts.GetTitleVobSize()));
    EXPECT_STREQ(ItemOf(&dvd.GetVmg())->GetText(1), FormatMegabytes(dvd.GetVmg().GetMenuVobSize()));
    EXPECT_EQ(pTop->GetTextColor(0), TLC_DEFAULT_COLOR);
    EXPECT_FALSE(pTop->HasTipText(0));
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_pane->m_hWnd), "disc_tree_sizes.png");

    // a target of 1 Mb: the disc is coloured and tells by how much
    AfxGetApp()->WriteProfileInt(OPTIONS_SECTION, "SZ", 1);
    // ApplyOptions reloads the target from the profile, so the next Fill compares against 1 Mb.
    ApplyOptions();
    Fill();
    pTop = Tree().GetFirstItem();
    const CString strTip = GetOverTargetTip(dvd.GetOutputSize(), 1);
    EXPECT_EQ(std::string(strTip).rfind("Disk is ", 0), 0u);
    for (int nColumn = 0; nColumn < 2; ++nColumn)
    {
        EXPECT_EQ(pTop->GetTextColor(nColumn), RGB(255, 128, 0));
        EXPECT_STREQ(pTop->GetTipText(nColumn), strTip);
    }
    // Only the disc row is coloured; the title set keeps the default colour.
    EXPECT_EQ(ItemOf(&vts)->GetTextColor(0), TLC_DEFAULT_COLOR);
    // the tip shows when the mouse rests on the disc row
    kxgui::MoveMouseTo(
        [&]
        {
            CPoint pt = PointOf(Tree().GetFirstItem());
            Tree().ClientToScreen(&pt);
            return pt;
        }());
    kxgui::PumpUntilIdle([&](MSG&) { return false; });
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_host.m_hWnd), "disc_tree_over_target.png");

    // "OPSS" off: the column stays empty
    AfxGetApp()->WriteProfileInt(OPTIONS_SECTION, "OPSS", 0);
    // With OPSS off the pane no longer shows sizes, so Fill skips ShowSizes and column 1 stays
    // empty.
    ApplyOptions();
    Fill();
    for (CTreeListItem* p = Tree().GetFirstItem(); p != nullptr; p = Tree().GetNextItem(p))
        EXPECT_STREQ(p->GetText(1), "");
}

// Under each owner, the rows are its menu language units in table order, each sized by the output
// size of the blocks it uses.
TEST_F(DvdTreePaneTest, MenuLanguageUnitsShowUnderTheirOwners)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_TRUE(Import("ntscmenu"));
    MakePane();
    Fill();
    CDvd& dvd = m_doc.GetCurrentDvd();
    const CDvdObject* owners[] = {&dvd.GetVmg(), dvd.GetVts(0)};
    const CLanguageUnits* tables[] = {&dvd.GetVmg().GetLanguageUnits(), &dvd.GetVts(0)->GetLanguageUnits()};
    EXPECT_EQ(tables[1]->GetUnitCount(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        CTreeListItem* pOwner = ItemOf(owners[i]);
        ASSERT_NE(pOwner, nullptr);
        uint32_t n = 0;
        // n counts rows, must stay below the unit count and must end equal to it, so no unit is
        // missing or extra.
        for (CTreeListItem* p = pOwner->m_pChild; p != nullptr; p = p->m_pNext, ++n)
        {
            ASSERT_LT(n, tables[i]->GetUnitCount());
            EXPECT_EQ(NodeOf(p), tables[i]->GetUnit(n));
            CBlockIndex blocks;
            tables[i]->GetUnit(n)->GetUsedBlocks(blocks);
            uint64_t nSize = 0;
            for (int32_t b = 0; b < blocks.GetSize(); ++b)
                nSize += blocks[b]->GetOutputSize();
            EXPECT_STREQ(p->GetText(1), FormatMegabytes(nSize));
        }
        EXPECT_EQ(n, tables[i]->GetUnitCount());
    }
}

// Selections reach the host, and a captured location restores selection, expansion and screen row
// after refills, even after the selected node is removed.
TEST_F(DvdTreePaneTest, LocationsComeBackAndSelectionsReachTheParent)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_TRUE(Import("ntscmenu"));
    MakePane();
    Fill();
    CDvd& dvd = m_doc.GetCurrentDvd();
    CLanguageUnits& units = dvd.GetVts(0)->GetLanguageUnits();
    ASSERT_EQ(units.GetUnitCount(), 2u);

    // a click selects; the parent hears the node
    kxgui::Activate(m_host.m_hWnd);
    kxgui::Click(Tree().m_hWnd, PointOf(ItemOf(units.GetUnit(1))));
    Pump();
    ASSERT_FALSE(g_selected.empty());
    EXPECT_EQ(g_selected.back(), units.GetUnit(1));

    // Collapsing the Video Manager makes the expansion differ from what a plain fill gives, so
    // restoring it is really tested.
    Tree().Expand(ItemOf(&dvd.GetVmg()), TLE_COLLAPSE);
    const CDvdTreeLocation location = m_pane->GetLocation();
    const std::vector<uint64_t> path(location.selectedPath.GetData(),
                                     location.selectedPath.GetData() + location.selectedPath.GetSize());
    EXPECT_EQ(path, (std::vector<uint64_t>{units.GetUnit(1)->GetId(), dvd.GetVts(0)->GetId(), dvd.GetId()}));
    EXPECT_GE(location.row, 0);

    Fill(); // an empty location: the top item, expanded
    EXPECT_EQ(Tree().GetCaretItem(), Tree().GetFirstItem());
    Fill(&location);
    EXPECT_EQ(Tree().GetCaretItem(), ItemOf(units.GetUnit(1)));
    EXPECT_FALSE(ItemOf(&dvd.GetVmg())->IsExpanded());
    EXPECT_TRUE(ItemOf(dvd.GetVts(0))->IsExpanded());
    EXPECT_EQ(Tree().GetItemScreenRow(Tree().GetCaretItem()), location.row);
    const CDvdTreeLocation again = m_pane->GetLocation();
    // The round trip gives back the same expanded ids and row, so GetLocation and SetLocation
    // agree with each other.
    EXPECT_TRUE(again.expandedIds == location.expandedIds);
    EXPECT_EQ(again.row, location.row);

    // the selected unit is gone: its nearest surviving ancestor is chosen
    units.RemoveUnit(1);
    Fill(&location);
    EXPECT_EQ(Tree().GetCaretItem(), ItemOf(dvd.GetVts(0)));
}

// Checks each node kind's menu texts, accelerators and which entries start greyed, then the menus
// for empty space, for a table's only unit and for an empty tree.
TEST_F(DvdTreePaneTest, DomainMenusFollowTheNodeKind)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_TRUE(Import("ntscmenu"));
    MakePane();
    Fill();
    CDvd& dvd = m_doc.GetCurrentDvd();
    CVts& vts = *dvd.GetVts(0);
    const std::string tail[] = {"-", "&Expand all", "&Collapse all"};
    const struct
    {
        CDvdObject* node;
        std::vector<std::string> texts;
    } cases[] = {
        {&dvd,
         {"Hide menu &transitions", "Convert menus to &still", "-", "&Remove Parental Management",
          "&Enable all operations", "-", "&Expand all", "&Collapse all"}},
        {&dvd.GetVmg(),
         {"&Hide all blocks", "Rest&ore all blocks", "-", "Hide menu &transitions", "Convert menus to &still", "-",
          "&Remove Parental Management", "&Enable all operations", "-", "&Expand all", "&Collapse all"}},
        {&vts,
         {"&Hide all blocks", "Rest&ore all blocks", "-", "Hide menu &transitions", "Convert menus to &still", "-",
          "Strip angles ...", "-", "&Remove Parental Management", "&Enable all operations", "-", "&Expand all",
          "&Collapse all"}},
        {vts.GetLanguageUnits().GetUnit(0),
         {"&Hide all blocks", "Rest&ore all blocks", "-", "Hide menu &transitions", "Convert menus to &still", "-",
          std::string(GetDeleteMenusText(vts.GetLanguageUnits().GetUnit(0)->GetLanguageCode())), "-",
          "&Enable all operations"}},
    };
    for (const auto& c : cases)
    {
        const std::vector<MenuEntry> entries = OpenMenu(ItemOf(c.node));
        std::vector<std::string> texts;
        for (const MenuEntry& e : entries)
            texts.push_back(e.text);
        EXPECT_EQ(texts, c.texts) << int(c.node->GetKind());
        for (const MenuEntry& e : entries)
        {
            // A command missing from this map must show no accelerator text.
            const std::map<UINT, std::string> accels = {{ID_DOMAIN_ENABLE_ALL_OPERATIONS, "Ctrl+Shift+O"},
                                                        {ID_DOMAIN_HIDE_ALL_BLOCKS, "Ctrl+H"},
                                                        {ID_DOMAIN_RESTORE_ALL_BLOCKS, "Ctrl+Shift+Z"},
                                                        {ID_DOMAIN_DELETE_LANGUAGE_UNIT, "Del"},
                                                        {ID_TREE_EXPAND_ALL, "Shift+E"},
                                                        {ID_TREE_COLLAPSE_ALL, "Ctrl+Shift+C"}};
            const auto accel = accels.find(e.id);
            EXPECT_EQ(e.accel, accel != accels.end() ? accel->second : std::string()) << e.text;
            // nothing is hidden yet, the fixture has no parental table and
            // its titles one angle
            const bool bGreyed = e.id == ID_DOMAIN_RESTORE_ALL_BLOCKS || e.id == ID_DOMAIN_STRIP_ANGLES ||
                                 e.id == ID_DOMAIN_REMOVE_PARENTAL_MANAGEMENT;
            EXPECT_TRUE(e.id == 0 || e.enabled == !bGreyed) << e.text;
        }
        // The title set's menu, the longest one, is captured while it is still open.
        if (c.node == &vts)
        {
            CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
            ASSERT_NE(pMenu, nullptr);
            kxgui::SaveArtifact(kxgui::CaptureScreen(pMenu->m_hWnd, false), "disc_tree_domain_menu.png");
        }
        CloseMenu();
    }

    // empty space below the rows: the tree commands of the top item only
    const std::vector<MenuEntry> below = OpenMenu(nullptr);
    // Empty space uses the top item as context: it has children but gets no domain commands.
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0].id, UINT(ID_TREE_EXPAND_ALL));
    EXPECT_EQ(below[1].id, UINT(ID_TREE_COLLAPSE_ALL));
    CloseMenu();

    // the only unit of a table cannot be deleted
    CLanguageUnits& vmgUnits = dvd.GetVmg().GetLanguageUnits();
    ASSERT_EQ(vmgUnits.GetUnitCount(), 1u);
    for (const MenuEntry& e : OpenMenu(ItemOf(vmgUnits.GetUnit(0))))
    {
        if (e.id == ID_DOMAIN_DELETE_LANGUAGE_UNIT)
        {
            EXPECT_FALSE(e.enabled);
        }
    }
    CloseMenu();

    // an empty tree offers nothing
    m_pane->Fill(nullptr, nullptr);
    // Filling with a null disc leaves no items, so there is no context item and no menu opens.
    EXPECT_TRUE(OpenMenu(nullptr).empty());
}

// Each menu command makes exactly one revision, named for its operation and recorded at the node's
// path, and the host is enabled again afterwards.
TEST_F(DvdTreePaneTest, EachDomainEditIsOneRevisionOfItsOperation)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_TRUE(Import("ntscmenu"));
    MakePane();
    Fill();
    CDvd& dvd = m_doc.GetCurrentDvd();
    CVts& vts = *dvd.GetVts(0);
    CLanguageUnit& unit = *vts.GetLanguageUnits().GetUnit(0);
    const struct
    {
        CDvdObject* node;
        UINT id;
        const char* history;
    } cases[] = {
        {&vts, ID_DOMAIN_HIDE_ALL_BLOCKS, "hide all blocks"},
        {&unit, ID_DOMAIN_HIDE_ALL_BLOCKS, "hide all blocks"},
        {&dvd, ID_DOMAIN_ENABLE_ALL_OPERATIONS, "enable all operations"},
        {&dvd.GetVmg(), ID_DOMAIN_HIDE_MENU_TRANSITIONS, "hide transitions"},
        {&dvd, ID_DOMAIN_CONVERT_MENUS_TO_STILL, "convert menus to still"},
    };
    for (const auto& c : cases)
    {
        const int nBefore = Revisions();
        const CString strPath = GetPath(c.node);
        RunFromMenu(ItemOf(c.node), c.id);
        ASSERT_EQ(Revisions(), nBefore + 1) << c.history;
        EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, c.history);
        EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strPath, strPath);
        EXPECT_TRUE(m_host.IsWindowEnabled());
        // Each case starts from a freshly filled tree.
        Fill();
    }
    // every PGC of the disc allows every user operation
    for (CPgcTable* pTable : {&vts.GetPgcTable(), static_cast<CPgcTable*>(&unit)})
        for (uint32_t i = 0; i < pTable->GetPgcCount(); ++i)
            EXPECT_EQ(pTable->GetPgc(i)->m_uops.GetMask(), 0u) << i;
    // The edits leave the document marked as modified.
    EXPECT_TRUE(m_doc.IsModified());
}

// Keys act on the clicked item through PreTranslateMessage, and each edit adds one revision.
TEST_F(DvdTreePaneTest, KeysRunTheirCommandsOnTheFocusedItem)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_TRUE(Import("ntscmenu"));
    MakePane();
    Fill();
    CDvd& dvd = m_doc.GetCurrentDvd();
    CVts& vts = *dvd.GetVts(0);
    kxgui::Activate(m_host.m_hWnd);

    // Ctrl+H on the disc: a revision in which the disc, which has no blocks
    // of its own, hides none
    kxgui::Click(Tree().m_hWnd, PointOf(Tree().GetFirstItem()));
    Pump();
    Type('H', true, false);
    // Two revisions: the import's plus this one.
    ASSERT_EQ(Revisions(), 2);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "hide all blocks");
    EXPECT_FALSE(vts.CanRestoreBlocks());

    // Ctrl+H and Ctrl+Shift+Z on a title set
    kxgui::Click(Tree().m_hWnd, PointOf(ItemOf(&vts)));
    Pump();
    Type('H', true, false);
    EXPECT_EQ(Revisions(), 3);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "hide all blocks");
    Type('Z', true, true);
    EXPECT_EQ(Revisions(), 4);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "restore all blocks");

    // Ctrl+Shift+C, as the menu shows, and Shift+C collapse everything
    // below the focused item; Shift+E expands it all again
    Fill();
    kxgui::Click(Tree().m_hWnd, PointOf(Tree().GetFirstItem()));
    Pump();
    // Each pass first expands everything with Shift+E, so the collapse starts from a fully
    // expanded tree.
    for (const bool bCtrl : {true, false})
    {
        SCOPED_TRACE(bCtrl ? "Ctrl+Shift+C" : "Shift+C");
        Type('E', false, true);
        for (CTreeListItem* p = Tree().GetFirstItem(); p != nullptr; p = Tree().GetNextItem(p))
            ASSERT_TRUE(p->m_pChild == nullptr || p->IsExpanded()) << p->GetText(0);
        Type('C', bCtrl, true);
        for (CTreeListItem* p = Tree().GetFirstItem(); p != nullptr; p = Tree().GetNextItem(p))
            EXPECT_FALSE(p->IsExpanded()) << p->GetText(0);
    }
}

// Deleting a unit keeps the other units, moves the caret to a remaining unit and keeps every menu
// block that a remaining unit still uses.
TEST_F(DvdTreePaneTest, DeletingAMenuLanguageKeepsThePlayedBlocks)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_TRUE(Import("ntscmenu"));
    CVts& vts = *m_doc.GetCurrentDvd().GetVts(0);
    CLanguageUnits& units = vts.GetLanguageUnits();
    ASSERT_EQ(units.GetUnitCount(), 2u);
    // a third language, playing nothing of its own
    CLanguageUnit* pThird = units.AddUnit();
    // Two letters, the first in the low byte.
    pThird->SetLanguageCode(WORD('f' | ('r' << 8)));
    MakePane();
    Fill();

    RunFromMenu(ItemOf(pThird), ID_DOMAIN_DELETE_LANGUAGE_UNIT);
    ASSERT_EQ(units.GetUnitCount(), 2u);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "delete LU");
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strPath, GetPath(&units));
    // After the third unit is deleted, the caret lands on the second, which is now the last.
    EXPECT_EQ(Tree().GetCaretItem() != nullptr ? NodeOf(Tree().GetCaretItem()) : nullptr, units.GetUnit(1));

    // deleting the first language drops the menu blocks only it played
    Fill();
    // Blocks of the surviving unit, captured before the deletion; the menu domain must end up
    // holding exactly these.
    CBlockIndex kept;
    units.GetUnit(1)->GetUsedBlocks(kept);
    RunFromMenu(ItemOf(units.GetUnit(0)), ID_DOMAIN_DELETE_LANGUAGE_UNIT);
    ASSERT_EQ(units.GetUnitCount(), 1u);
    CAngleBlockList& menus = vts.GetMenuDomain();
    ASSERT_EQ(menus.GetBlockCount(), uint32_t(kept.GetSize()));
    for (int32_t i = 0; i < kept.GetSize(); ++i)
        EXPECT_GE(menus.GetBlockIndex(kept[i]), 0);
    // Three revisions: the import, then one for each deletion.
    EXPECT_EQ(Revisions(), 3);
}

// AnglePane keeps the popup from opening: a cancelled choice makes no revision, a choice of 1
// keeps that angle, and a title set with no multi-angle block left is not asked at all.
TEST_F(DvdTreePaneTest, StripAnglesKeepsTheChosenAngle)
{
    kxtest::MultiAngleDisc disc(3);
    if (!disc.Build())
        GTEST_SKIP() << "no multi-angle disc";
    ASSERT_TRUE(ImportFolder(disc.Folder()));
    auto pane = std::make_unique<AnglePane>();
    AnglePane* pAngles = pane.get();
    MakePane(std::move(pane));
    Fill();
    CVts& vts = *m_doc.GetCurrentDvd().GetVts(0);
    ASSERT_EQ(vts.GetMinAngleCount(), 3);
    CAngleBlockArray blocks;
    CAngleMap angleMap;
    vts.CollectAngleBlocks(blocks, angleMap);
    ASSERT_EQ(blocks.GetSize(), 1);
    // The first ILVU of angle 1, which must remain as the block's only one after stripping.
    CVobCell* pKept = blocks[0]->GetIlvu((*angleMap[1])[0]);

    // a cancelled choice changes nothing
    RunFromMenu(ItemOf(&vts), ID_DOMAIN_STRIP_ANGLES);
    EXPECT_EQ(pAngles->nOffered, 3);
    EXPECT_EQ(Revisions(), 1);

    pAngles->nChosen = 1;
    RunFromMenu(ItemOf(&vts), ID_DOMAIN_STRIP_ANGLES);
    ASSERT_EQ(Revisions(), 2);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "strip angles");
    ASSERT_EQ(blocks[0]->GetIlvuCount(), 1u);
    EXPECT_EQ(blocks[0]->GetIlvu(0), pKept);
    EXPECT_LT(vts.GetMinAngleCount(), 2);

    // no multi-angle block left: no choice, no revision
    pAngles->nOffered = 0;
    m_pane->Fill(&m_doc.GetCurrentDvd(), nullptr);
    CTreeListItem* pVts = ItemOf(&vts);
    Tree().SelectItem(pVts, 0, false, false);
    // Sent straight to the pane with no menu, after the title set row is selected.
    m_pane->SendMessage(WM_COMMAND, ID_DOMAIN_STRIP_ANGLES);
    EXPECT_EQ(pAngles->nOffered, 0);
    EXPECT_EQ(Revisions(), 2);
}

// The popup itself: a tab per angle, the preview keeps its place when the
// tab changes, and "Keep this" on the second tab keeps the second angle.
TEST_F(DvdTreePaneTest, TheSelectAnglePopupKeepsTheAngleOfItsTab)
{
    kxtest::MultiAngleDisc disc(3);
    if (!disc.Build())
        GTEST_SKIP() << "no multi-angle disc";
    ASSERT_TRUE(ImportFolder(disc.Folder()));
    MakePane();
    Fill();
    CVts& vts = *m_doc.GetCurrentDvd().GetVts(0);
    CAngleBlockArray blocks;
    CAngleMap angleMap;
    vts.CollectAngleBlocks(blocks, angleMap);
    ASSERT_EQ(blocks.GetSize(), 1);
    CVobCell* pFirst = blocks[0]->GetIlvu((*angleMap[0])[0]);
    CVobCell* pSecond = blocks[0]->GetIlvu((*angleMap[1])[0]);

    std::vector<std::string> tabs;
    bool bKeepEnabled = false;
    bool bOwnerEnabled = true;
    const CVobCell* pShownFirst = nullptr;
    const CVobCell* pShownSecond = nullptr;
    int nVobuBefore = -1;
    int nVobuAfter = -1;
    // The callback runs inside the dialog's modal loop, so what it sees is kept in locals and
    // checked after RunFromMenu returns.
    kxtest::WhenShown(
        "Select angle",
        [&](HWND hWnd)
        {
            auto* pDialog = dynamic_cast<CSelectAngleDlg*>(CWnd::FromHandlePermanent(hWnd));
            if (pDialog == nullptr)
            {
                ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
                return;
            }
            // the popup filled itself before it showed, and a tab change
            // is synchronous: pumping would only run the preview's timers
            bOwnerEnabled = ::IsWindowEnabled(m_host.m_hWnd) != FALSE;
            for (int i = 0; i < pDialog->GetTabs().GetTabCount(); ++i)
                tabs.emplace_back(LPCTSTR(pDialog->GetTabs().GetTab(i)->m_strText));
            bKeepEnabled = pDialog->GetKeepButton().IsWindowEnabled() != FALSE;
            CCellPreviewWnd& preview = pDialog->GetPreview();
            pShownFirst = preview.GetUnit();
            // Moving the slider to its end sets a late VOBU before the tab changes.
            preview.SendMessage(WM_HSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(preview.GetSlider().m_hWnd));
            nVobuBefore = preview.GetCurrentVobu();
            pDialog->GetTabs().SelectTab(1);
            ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            pShownSecond = preview.GetUnit();
            nVobuAfter = preview.GetCurrentVobu();
            EXPECT_FALSE(kxgui::SaveArtifact(kxgui::CaptureScreen(hWnd, false), "select_angle.png").empty());
            CButton& keep = pDialog->GetKeepButton();
            CRect rc;
            keep.GetClientRect(&rc);
            kxgui::Click(keep.m_hWnd, rc.CenterPoint());
        });
    RunFromMenu(ItemOf(&vts), ID_DOMAIN_STRIP_ANGLES);
    // Removes the hook so later dialogs are not answered by it.
    kxtest::CancelWhenShown();

    EXPECT_EQ(tabs, (std::vector<std::string>{"Angle 1", "Angle 2", "Angle 3"}));
    EXPECT_TRUE(bKeepEnabled);
    // The owner window is disabled while the popup is up.
    EXPECT_FALSE(bOwnerEnabled);
    EXPECT_EQ(pShownFirst, pFirst);
    EXPECT_EQ(pShownSecond, pSecond);
    EXPECT_GT(nVobuBefore, 0);
    // After the tab change the preview keeps its VOBU, clipped to the second angle's last one: 40
    // before, with a cell of 30 VOBUs, gives 29.
    EXPECT_EQ(nVobuAfter, std::min<int>(nVobuBefore, int(pSecond->GetVobuCount()) - 1));
    ASSERT_EQ(Revisions(), 2);
    ASSERT_EQ(blocks[0]->GetIlvuCount(), 1u);
    EXPECT_EQ(blocks[0]->GetIlvu(0), pSecond);
}

// Without a block there is nothing to keep.
TEST_F(DvdTreePaneTest, TheSelectAnglePopupWithoutBlocksOnlyCancels)
{
    // With an empty block set the Keep button starts disabled, and clicking Cancel ends DoModal
    // with IDCANCEL.
    CAngleBlockArray blocks;
    CAngleMap angleMap;
    CSelectAngleDlg dialog(blocks, angleMap, &m_host);
    bool bKeepEnabled = true;
    kxtest::WhenShown("Select angle",
                      [&](HWND hWnd)
                      {
                          bKeepEnabled = dialog.GetKeepButton().IsWindowEnabled() != FALSE;
                          CButton& cancel = dialog.GetCancelButton();
                          CRect rc;
                          cancel.GetClientRect(&rc);
                          kxgui::Click(cancel.m_hWnd, rc.CenterPoint());
                          (void)hWnd;
                      });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    kxtest::CancelWhenShown();
    EXPECT_FALSE(bKeepEnabled);
}

// A width dragged in the header is saved under DSV_CW0 and read back by a new pane.
TEST_F(DvdTreePaneTest, ColumnWidthsTheUserSetsAreKept)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_TRUE(Import("pal1"));
    MakePane();
    Fill();
    EXPECT_EQ(Tree().GetColumnWidth(0), 180);
    // drag the divider after "Domain" 70 pixels to the right
    CTreeListHeaderCtrl& header = Tree().GetHeaderCtrl();
    CRect rcHeader;
    header.GetClientRect(&rcHeader);
    const int y = rcHeader.CenterPoint().y;
    kxgui::Activate(m_host.m_hWnd);
    // Drags from x = 179, the divider at the 180-pixel edge, to x = 249, which is 70 pixels,
    // giving a width of 250.
    kxgui::InputScript()
        .MoveTo(header.m_hWnd, {179, y})
        .ButtonDown()
        .MoveTo(header.m_hWnd, {220, y})
        .MoveTo(header.m_hWnd, {249, y})
        .ButtonUp()
        .Send();
    Pump();
    EXPECT_EQ(Tree().GetColumnWidth(0), 250);
    EXPECT_EQ(AfxGetApp()->GetProfileInt("Settings", "DSV_CW0", 0), 250);

    // The second pane reads the saved width in OnCreate.
    MakePane();
    EXPECT_EQ(Tree().GetColumnWidth(0), 250);
}

} // namespace
