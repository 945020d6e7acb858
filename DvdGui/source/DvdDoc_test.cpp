// The document over a fixture disc edited through its own notices, with a
// test window as the application's main window and recording views.
#include "DvdGui/source/DvdDoc.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/AppLog.h"
#include "DvdGui/core/EditGuard.h"
#include "DvdGui/source/Options.h"
#include "framework/win/View.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/EditorStage.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FullDiskDoc.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Turns each notice into a string, so a test can compare the whole sequence of notices in one
// check.
class RecordingView : public CView, public CDvdViewNotices
{
public:
    void OnDraw(CDC*) override {}
    // For example, the first edit under a limit of 10 records "added 1 0": the current index is 1
    // and no revision was dropped.
    void OnRevisionAdded(int nCurrent, int nDropped) override
    {
        notices.push_back("added " + std::to_string(nCurrent) + " " + std::to_string(nDropped));
    }
    // A null node is recorded separately, so a test can tell an edit on a node from a change that
    // names none.
    void OnNodeChanged(CDvdObject* pNode) override { notices.push_back(pNode ? "changed" : "changed none"); }
    void OnRevisionChanged() override { notices.push_back("revision"); }
    std::vector<std::string> notices;
};

// An update handler's answer.
class RecordingCmdUI : public CCmdUI
{
public:
    // Records the answer of an update handler instead of touching any menu or control.
    explicit RecordingCmdUI(UINT nID) { m_nID = nID; }
    // Setting m_bEnableChanged, as the base Enable does, tells DoUpdate that an answer was given.
    // Without it, DoUpdate could disable the command a second time.
    void Enable(BOOL bOn) override
    {
        enabled = bOn != FALSE;
        m_bEnableChanged = TRUE;
    }
    // Stays false when no handler answers, because DoUpdate then calls Enable(FALSE).
    bool enabled = false;
};

class DvdDocTest : public ::testing::Test
{
protected:
    // The test window becomes the application's main window because an edit disables that window
    // while it runs. m_bAutoDelete is cleared because the document is a member and not on the
    // heap: in MFC, removing the last view of an auto-deleting document would delete it.
    void SetUp() override
    {
        HWND hMain = kxgui::CreateTestWindow(300, 200, "Kestrelux main");
        ASSERT_NE(hMain, nullptr);
        m_main.Attach(hMain);
        m_app.m_pMainWnd = &m_main;
        m_doc.m_bAutoDelete = FALSE;
        // Counts history refills for this document only, because the hook is static and any
        // document could call it.
        CDvdDoc::s_refreshHistory = [this](CDvdDoc* pDoc) { m_refills += pDoc == &m_doc; };
        m_doc.AddView(&m_view);
        // The limit is a global that some tests change, so each test starts again from 10.
        g_nRevisionLimit = 10;
    }
    void TearDown() override
    {
        // The view is removed and the hook cleared first, so the document's cleanup cannot reach
        // the recording view or this fixture.
        m_doc.RemoveView(&m_view);
        CDvdDoc::s_refreshHistory = nullptr;
        m_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_main.Detach());
        m_doc.DeleteContents();
        PurgeUnusedVobData();
    }

    bool Import()
    {
        kxtest::RecordingLog log;
        // The read's log is discarded; only whether the read succeeded matters here.
        return m_doc.GetCurrentDvd().Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr);
    }
    // An edit as the commands make them; the probe runs between the notices.
    void Edit(const char* pszAction, const std::function<void()>& probe = nullptr)
    {
        // Every edit goes to the first VTS's PGC table, so the guard's notices always come from
        // the same object.
        CPgcTable& titles = m_doc.GetCurrentDvd().GetVts(0)->GetPgcTable();
        // The guard lives until the function returns, so the probe runs while the guard is active.
        // If the probe throws, the guard's destructor still runs during unwinding, which the
        // failing edit below relies on.
        CDvdEditGuard edit(&titles, pszAction);
        // A new value on each call makes two edits in a row store different Uops.
        titles.SetUops(DWORD(++m_edits));
        if (probe)
            probe();
    }
    bool Enabled(UINT nID)
    {
        RecordingCmdUI ui(nID);
        // Passing TRUE makes DoUpdate disable a command that has no update handler.
        ui.DoUpdate(&m_doc, TRUE);
        return ui.enabled;
    }
    // Sends the command the way a menu item would.
    void Command(UINT nID) { m_doc.OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }

    CWinApp m_app;
    CWnd m_main;
    CDvdDoc m_doc;
    RecordingView m_view;
    int m_refills = 0;
    int m_edits = 0;
};

TEST_F(DvdDocTest, ANewDocumentHasOneCreatedRevisionAndResetContentsOneNew)
{
    CDvdDoc doc;
    ASSERT_EQ(doc.GetRevisions().GetSize(), 1);
    EXPECT_STREQ(doc.GetRevisions().GetCurrent().m_strDescription, "created");
    EXPECT_EQ(doc.GetRevisions().GetExportedIndex(), -1);
    doc.m_strExportFolder = "C:\\out";
    // DeleteContents resets the history to a single "new" revision and forgets the export folder.
    doc.DeleteContents();
    ASSERT_EQ(doc.GetRevisions().GetSize(), 1);
    EXPECT_STREQ(doc.GetRevisions().GetCurrent().m_strDescription, "new");
    EXPECT_TRUE(doc.m_strExportFolder.IsEmpty());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_STREQ(doc.GetRevisions().GetCurrent().m_strDescription, "created");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DvdDocTest, AnEditDisablesTheMainWindowUntilItsEndNotice)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_TRUE(Import());
    HCURSOR hArrow = ::LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(hArrow);
    const int refillsBefore = m_refills;
    bool enabledBetween = true;
    HCURSOR hBetween = nullptr;
    Edit("hide block(s)",
         [&]
         {
             enabledBetween = m_main.IsWindowEnabled() != FALSE;
             hBetween = ::GetCursor();
         });
    EXPECT_FALSE(enabledBetween);
    EXPECT_EQ(hBetween, ::LoadCursor(nullptr, IDC_WAIT));
    EXPECT_TRUE(m_main.IsWindowEnabled());
    EXPECT_EQ(::GetCursor(), hArrow);
    EXPECT_TRUE(m_doc.IsModified());
    // A single edit gives exactly these two notices, in this order.
    EXPECT_EQ(m_view.notices, (std::vector<std::string>{"added 1 0", "changed"}));
    // Each edit refills the history twice.
    EXPECT_EQ(m_refills - refillsBefore, 2);
    ASSERT_EQ(m_doc.GetRevisions().GetSize(), 2);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "hide block(s)");

    // An operation that throws between the notices still ends the wait.
    EXPECT_THROW(Edit("fails", [] { throw std::runtime_error("operation failed"); }), std::runtime_error);
    EXPECT_TRUE(m_main.IsWindowEnabled());
    EXPECT_EQ(::GetCursor(), hArrow);
}

TEST_F(DvdDocTest, UndoAndRedoMoveTheIndexOnly)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_TRUE(Import());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Edit("edit 1");
    Edit("edit 2");
    CRevisionList& revisions = m_doc.GetRevisions();
    // Revision 2 is marked as exported and the document as saved, so the checks below can show
    // that undo and redo change neither.
    revisions.SetExportedIndex(2);
    m_doc.SetModifiedFlag(FALSE);
    m_view.notices.clear();

    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(revisions.GetCurrentIndex(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    Command(ID_EDIT_UNDO); // nothing left to undo
    // The third undo found nothing to undo, so it gave no notice.
    EXPECT_EQ(m_view.notices, (std::vector<std::string>{"revision", "revision"}));
    EXPECT_FALSE(m_doc.IsModified());

    Command(ID_EDIT_REDO);
    Command(ID_EDIT_REDO);
    Command(ID_EDIT_REDO); // nothing left to redo
    EXPECT_EQ(revisions.GetCurrentIndex(), 2);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(m_doc.IsModified());

    // a third edit after undoing twice drops the redo tail and the export
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    Edit("edit 3");
    // Revision 2 was dropped with the redo tail, so 0 ("created") and 1 ("edit 3") remain. The
    // exported index pointed into the dropped tail and is reset to -1.
    EXPECT_EQ(revisions.GetSize(), 2);
    EXPECT_EQ(revisions.GetCurrentIndex(), 1);
    EXPECT_EQ(revisions.GetExportedIndex(), -1);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));

    const struct
    {
        int wanted, selected;
    } cases[] = {{-5, 0}, {99, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        m_doc.SetCurrentRevision(c.wanted);
        EXPECT_EQ(revisions.GetCurrentIndex(), c.selected) << c.wanted;
    }
}

TEST_F(DvdDocTest, WithoutKeptRevisionsUndoNeverBecomesEnabled)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_TRUE(Import());
    // With no revisions kept, each edit replaces the only revision. Undo has nothing to go back
    // to, and every addition reports index 0.
    g_nRevisionLimit = 0;
    Edit("edit 1");
    Edit("edit 2");
    EXPECT_EQ(m_doc.GetRevisions().GetSize(), 1);
    EXPECT_STREQ(m_doc.GetRevisions().GetCurrent().m_strDescription, "edit 2");
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_EQ(m_view.notices, (std::vector<std::string>{"added 0 0", "changed", "added 0 0", "changed"}));
}

// A count above the options sheet's largest, stored by other means, is kept
// as it is: nothing is dropped before that many revisions.
TEST_F(DvdDocTest, AStoredRevisionCountAboveTheSheetsLargestIsKeptAsStored)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    m_app.SetRegistryKey("Brannwick");
    // The options key is deleted both before and after the read. A value left by an earlier run
    // therefore cannot interfere, and this test leaves nothing behind.
    const std::string optionsKey = std::string("Software\\Brannwick\\") + m_app.m_pszProfileName + "\\" OPTIONS_SECTION;
    ::RegDeleteTreeA(HKEY_CURRENT_USER, optionsKey.c_str());
    ASSERT_TRUE(m_app.WriteProfileInt(OPTIONS_SECTION, "REV", 150));
    ApplyOptions();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, optionsKey.c_str());
    EXPECT_EQ(g_nRevisionLimit, 150);

    ASSERT_TRUE(Import());
    // 120 edits stay below the stored limit of 150, so nothing is dropped: "created" plus 120
    // edits makes 121 revisions.
    for (int i = 1; i <= 120; ++i)
        Edit(("edit " + std::to_string(i)).c_str());
    CRevisionList& revisions = m_doc.GetRevisions();
    EXPECT_EQ(revisions.GetSize(), 121);
    EXPECT_EQ(revisions.GetCurrentIndex(), 120);
    EXPECT_STREQ(revisions[0]->m_strDescription, "created");
    EXPECT_STREQ(revisions[1]->m_strDescription, "edit 1");
    EXPECT_STREQ(revisions[120]->m_strDescription, "edit 120");
}

// The structure check after every change of the current revision: an edit
// that leaves a link to a PGC that is gone gives the validator's line once,
// as information; undo, which mends it, gives nothing; redo gives it again.
TEST_F(DvdDocTest, AnEditThatBreaksALinkLogsTheValidatorsLine)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_TRUE(Import());
    kxtest::RecordingLog log;
    // Puts the previous log back even when an ASSERT leaves the test early.
    struct LogSwap
    {
        CDvdLog* pPrevious = g_pLog;
        ~LogSwap() { g_pLog = pPrevious; }
    } swap;
    g_pLog = &log;
    m_doc.CheckStructure();
    EXPECT_TRUE(log.lines.empty()) << "a clean import";

    const std::string kLine = "I:VTS 1/PGCs/PGC 1:NextPgc >> Invalid NextPGC destination";
    {
        CPgc* pPgc = m_doc.GetCurrentDvd().GetVts(0)->GetPgcTable().GetPgc(0);
        // The guard ends at the closing brace, and that end starts the structure check.
        CDvdEditGuard edit(pPgc, "link");
        // PGC 9 does not exist on the fixture disc, so the next-PGC link breaks.
        pPgc->m_wNextPgc = 9;
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{kLine});
    Edit("another edit");
    EXPECT_EQ(log.lines.size(), 1u) << "the same message is not told twice";
    // Two undos go back past the broken link to the clean import.
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(log.lines.size(), 1u);
    // One redo brings back the revision with the broken link, so the line is logged again.
    Command(ID_EDIT_REDO);
    EXPECT_EQ(log.lines, (std::vector<std::string>{kLine, kLine}));
}

// A save whose last write fails, on a disk that fills up just before the
// end of the project or at its first byte (a project smaller than the
// archive's buffer reaches the file in that last write alone): the save
// says so, keeps the earlier file and leaves the project modified.
class DvdDocSaveTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_stage.Start()); }
    void TearDown() override { m_stage.Stop(); }

    kxtest::EditorStage m_stage;
    kxtest::ScratchFolder m_scratch;
};

TEST_F(DvdDocSaveTest, ASaveWhoseLastWriteFailsIsReportedAndKeepsTheEarlierFile)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CDvdDoc* pImported = m_stage.Import("pal1");
    ASSERT_NE(pImported, nullptr);
    const std::string measured = m_scratch.File("measured.kxp");
    const std::string path = m_scratch.File("a.kxp");
    // Saves the project to a scratch file, answering OK to any box, and returns the file's size in
    // bytes.
    const auto storedSize = [&](CDvdDoc& doc)
    {
        kxgui::DialogAnswerer answerer(IDOK);
        EXPECT_TRUE(doc.OnSaveDocument(measured.c_str()));
        return UINT(kxtest::ReadWholeFile(measured).size());
    };
    CDvdDoc empty;
    empty.m_bAutoDelete = FALSE;
    const UINT nImportedSize = storedSize(*pImported);
    const UINT nEmptySize = storedSize(empty);
    // The two sizes sit on either side of 4096, the buffer size assumed by the comment above. The
    // empty project therefore reaches the file only in the last write.
    ASSERT_GT(nImportedSize, 4096u);
    ASSERT_GT(nEmptySize, 0u);
    ASSERT_LT(nEmptySize, 4096u);

    const struct
    {
        CDvdDoc* pProject;
        UINT nLimit;
    } cases[] = {{pImported, nImportedSize - 3}, {&empty, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nLimit);
        {
            // Earlier content is written first, so the test can show it survives the failed save.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "the earlier project";
        }
        kxtest::CFullDiskDoc full(c.nLimit);
        full.m_bAutoDelete = FALSE;
        // The full-disk document gets a copy of the disc from the case's project, so each case
        // saves that project's content.
        full.GetCurrentDvd() = c.pProject->GetCurrentDvd();
        full.SetModifiedFlag(TRUE);
        std::vector<std::string> boxes;
        {
            kxgui::DialogAnswerer answerer(IDOK);
            // With OK answered, the failed save should show exactly one error box and return
            // false.
            EXPECT_FALSE(full.OnSaveDocument(path.c_str()));
            boxes = answerer.Seen();
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"Kestrelux|Error saving project"});
        EXPECT_TRUE(full.IsModified());
        const std::vector<uint8_t> bytes = kxtest::ReadWholeFile(path);
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == "the earlier project")
            << "the file holds " << bytes.size() << " bytes";
        full.DeleteContents();
    }
    empty.DeleteContents();
}

} // namespace
