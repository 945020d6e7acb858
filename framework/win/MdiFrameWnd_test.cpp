// The framework's test MDI application: a template of documents that keep
// a line of text, MDI child frames with one view each, and a main frame with
// a status bar. The tests drive it as a user would through its commands.
#include "framework/win/DocManager.h"
#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/RecentFileList.h"
#include "framework/win/StatusBar.h"
#include "framework/win/ToolBar.h"
#include "framework/win/View.h"
#include "framework/win/WinThread.h"
#include "framework/win/Dc.h"
#include "framework/win/testapp/TestAppRes.h"
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The same key InitInstance hands to SetRegistryKey; SetUp deletes its tree under
// HKEY_CURRENT_USER\Software, so every test starts with an empty profile and recent file list.
const char kRegistryKey[] = "KxFrameTests";
// A command id defined only here and mapped to CTestDoc::OnBreak; the tests send it directly
// through Command.
const UINT ID_EDIT_BREAK = 32790;

// A document holding one line of text that Serialize stores and loads as a single string; a '!' in
// the text makes a store throw, which is how a failing save is produced.
class CTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTestDoc)
public:
    CString m_text;
    void Serialize(CArchive& ar) override
    {
        // The text is written before the check, so the throw comes part way through a store, after
        // bytes have gone to the archive.
        if (ar.IsStoring())
        {
            ar << m_text;
            // A store that fails half way, as a full disk would.
            if (m_text.Find('!') >= 0)
                AfxThrowArchiveException(CArchiveException::genericException);
        }
        else
            ar >> m_text;
    }
    // Emptying the text here means a document that is reused or reloaded never keeps the old line.
    void DeleteContents() override { m_text.Empty(); }
    // Marks the document modified without updating the views, so the next DoFileSave runs a store
    // that throws.
    afx_msg void OnBreak()
    {
        m_text += "!";
        SetModifiedFlag();
    }
    // Appends one 'x' per call: two calls give "xx", which the saved file then holds as a length
    // byte of 2 and the two characters.
    afx_msg void OnTouch()
    {
        m_text += "x";
        SetModifiedFlag();
        // A null sender leaves no view out, so every view on the document gets OnUpdate.
        UpdateAllViews(nullptr);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_EDIT_TOUCH, OnTouch)
ON_COMMAND(ID_EDIT_BREAK, OnBreak)
END_MESSAGE_MAP()

class CTestView : public CView
{
    // Counts the pings routed to it and the updates it receives, so the tests can see which view a
    // command or an update reached.
    DECLARE_DYNCREATE(CTestView)
public:
    int pings = 0;
    int updates = 0;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override
    {
        ++updates;
        CView::OnUpdate(pSender, lHint, pHint);
    }
    void OnDraw(CDC* pDC) override
    {
        // With no document attached only the prefix is drawn.
        auto* pDoc = static_cast<CTestDoc*>(GetDocument());
        CString text = "Project text: " + (pDoc ? pDoc->m_text : CString());
        pDC->TextOut(10, 10, text);
    }
    afx_msg void OnPing() { ++pings; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_PING, OnPing)
END_MESSAGE_MAP()

class CTestChildFrame : public CMDIChildWnd
{
    // Declared only so the template can create it through RUNTIME_CLASS.
    DECLARE_DYNCREATE(CTestChildFrame)
};
IMPLEMENT_DYNCREATE(CTestChildFrame, CMDIChildWnd)

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PROJECTS, ID_INDICATOR_CAPS};

// The main frame adds a toolbar and a three-pane status bar; the pane for ID_INDICATOR_PROJECTS
// shows the open document count.
class CTestMainFrame : public CMDIFrameWnd
{
public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The base creation must succeed first; returning -1 aborts the window's creation.
        if (CMDIFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // Any bar that fails makes creation fail, so LoadFrame fails and SetUp's ASSERT on
        // InitInstance stops the test; the count 3 is the number of entries in kIndicators.
        if (!m_wndToolBar.CreateEx(this) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME) ||
            !m_wndStatusBar.Create(this, 0x50008200, AFX_IDW_STATUS_BAR) ||
            !m_wndStatusBar.SetIndicators(kIndicators, 3))
            return -1;
        return 0;
    }
    // Runs during idle updates for the status bar pane at index 1, the second entry of
    // kIndicators; with two open documents it sets "projects: 2".
    afx_msg void OnUpdateProjects(CCmdUI* pCmdUI)
    {
        CString text;
        text.Format("projects: %d", AfxGetApp()->m_pDocManager->GetOpenDocumentCount());
        pCmdUI->SetText(text);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_UPDATE_COMMAND_UI(ID_INDICATOR_PROJECTS, OnUpdateProjects)
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    CTestApp() : CWinApp("KxFrameTest") {}
    CTestMainFrame* m_pFrame = nullptr;

    // The order matters: the registry key is set before LoadStdProfileSettings reads the recent
    // file list (at most 4 entries), and the template exists before any File New or Open is
    // routed.
    BOOL InitInstance() override
    {
        SetRegistryKey(kRegistryKey);
        LoadStdProfileSettings(4);
        // One template for every project: its shared menu replaces the frame's own while a child
        // is active, and each document it creates gets a CTestChildFrame holding one CTestView.
        AddDocTemplate(new CMultiDocTemplate(IDR_PROJECTTYPE, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChildFrame),
                                             RUNTIME_CLASS(CTestView)));
        m_pFrame = new CTestMainFrame;
        // m_pMainWnd is set only after LoadFrame succeeds; TearDown and the close tests depend on
        // it being null once the frame is gone.
        if (!m_pFrame->LoadFrame(IDR_MAINFRAME))
            return FALSE;
        m_pMainWnd = m_pFrame;
        // A fixed 800 by 600 size keeps the tiled layout and the screenshot the same from run to
        // run.
        m_pFrame->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        m_pFrame->ShowWindow(SW_SHOW);
        m_pFrame->UpdateWindow();
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    ::GetTempPathA(sizeof(dir), dir);
    return std::string(dir) + name;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MdiAppTest : public ::testing::Test
{
protected:
    // Files and profile are removed before the application starts, so no state carries over
    // between tests; InitInstance is called directly and no message loop runs.
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\") + kRegistryKey).c_str());
        m_pathA = TempPath("kx_mdi_a.kxp");
        m_pathB = TempPath("kx_mdi_b.kxp");
        ::DeleteFileA(m_pathA.c_str());
        ::DeleteFileA(m_pathB.c_str());
        ASSERT_TRUE(m_app.InitInstance());
        Idle();
    }
    void TearDown() override
    {
        // Null when the test already closed the main frame.
        if (m_app.m_pMainWnd)
        {
            // Nothing must ask any more: the documents go unsaved.
            kxgui::DialogAnswerer answerer(IDNO);
            m_app.m_pMainWnd->SendMessage(WM_CLOSE);
        }
        // Any WM_QUIT the closed main window posted is drained after a final pump, so it cannot
        // reach the next test's pumping.
        m_app.ExitInstance();
        // The main window's end asks the loop to quit; no loop runs here.
        MSG msg;
        kxgui::PumpUntilIdle();
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        ::DeleteFileA(m_pathA.c_str());
        ::DeleteFileA(m_pathB.c_str());
    }

    // Pumps pending messages, runs one idle pass (the status bar and other idle updates), then
    // pumps again for whatever that pass posted.
    void Idle()
    {
        kxgui::PumpUntilIdle();
        m_app.OnIdle(0);
        kxgui::PumpUntilIdle();
    }
    // Sent synchronously with lParam 0, as a menu command is, so the frame routes it to the active
    // child, its view and document before Command returns.
    void Command(UINT nID) { m_app.m_pFrame->SendMessage(WM_COMMAND, nID, 0); }
    CTestDoc* ActiveDoc()
    {
        // Null when no child is active, and null from the cast if the active document is not a
        // CTestDoc.
        CMDIChildWnd* pChild = m_app.m_pFrame->MDIGetActive();
        return pChild ? dynamic_cast<CTestDoc*>(pChild->GetActiveDocument()) : nullptr;
    }
    int OpenCount() { return m_app.m_pDocManager->GetOpenDocumentCount(); }
    // Walks the MDI client's child windows in z-order and counts only those with a permanent CWnd.
    int ChildCount()
    {
        int n = 0;
        for (HWND h = ::GetTopWindow(m_app.m_pFrame->m_hWndMDIClient); h; h = ::GetWindow(h, GW_HWNDNEXT))
            if (CWnd::FromHandlePermanent(h))
                ++n;
        return n;
    }

    CTestApp m_app;
    std::string m_pathA, m_pathB;
};

// A project opened before the application shows its window (one named on
// the command line) leaves the window hidden; shown, it holds the project.
TEST_F(MdiAppTest, AProjectOpenedInAHiddenFrameLeavesItHidden)
{
    // Hiding the frame first mimics opening a project before the application shows its window.
    m_app.m_pFrame->ShowWindow(SW_HIDE);
    Command(ID_FILE_NEW);
    Idle();
    CMDIChildWnd* pChild = m_app.m_pFrame->MDIGetActive();
    ASSERT_NE(pChild, nullptr);
    EXPECT_FALSE(m_app.m_pFrame->IsWindowVisible());
    m_app.m_pFrame->ShowWindow(SW_SHOW);
    // IsWindowVisible also needs every parent visible, so the child counts as visible only once
    // the frame is shown.
    EXPECT_TRUE(pChild->IsWindowVisible());
}

TEST_F(MdiAppTest, NewProjectsGetNumberedTitlesTheTemplateMenuAndAnActiveView)
{
    // The frame's own menu, taken before any child exists, to compare against later.
    HMENU hFrameMenu = ::GetMenu(m_app.m_pFrame->m_hWnd);
    Command(ID_FILE_NEW);
    Idle();
    CTestDoc* pDoc = ActiveDoc();
    ASSERT_NE(pDoc, nullptr);
    // Untitled documents get the template's name numbered from 1.
    EXPECT_STREQ(pDoc->GetTitle(), "project1");
    EXPECT_FALSE(pDoc->IsModified());
    CMDIChildWnd* pChild = m_app.m_pFrame->MDIGetActive();
    EXPECT_NE(dynamic_cast<CTestView*>(pChild->GetActiveView()), nullptr);
    // the shared menu of the template replaces the frame's own
    auto* pTemplate = static_cast<CMultiDocTemplate*>(pDoc->GetDocTemplate());
    EXPECT_EQ(::GetMenu(m_app.m_pFrame->m_hWnd), pTemplate->m_hMenuShared);
    EXPECT_NE(pTemplate->m_hMenuShared, hFrameMenu);
    char caption[64] = "";
    ::GetWindowTextA(pChild->m_hWnd, caption, sizeof(caption));
    EXPECT_STREQ(caption, "project1");

    Command(ID_FILE_NEW);
    Idle();
    EXPECT_STREQ(ActiveDoc()->GetTitle(), "project2");
    EXPECT_EQ(OpenCount(), 2);
    EXPECT_EQ(ChildCount(), 2);

    // the last project closed brings the frame's own menu back
    Command(ID_FILE_CLOSE);
    Command(ID_FILE_CLOSE);
    Idle();
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(::GetMenu(m_app.m_pFrame->m_hWnd), hFrameMenu);
}

TEST_F(MdiAppTest, CommandsRouteToTheActiveViewAndItsDocument)
{
    Command(ID_FILE_NEW);
    Command(ID_FILE_NEW);
    Idle();
    CTestDoc* pSecond = ActiveDoc();
    auto* pView = static_cast<CTestView*>(m_app.m_pFrame->MDIGetActive()->GetActiveView());
    // The ping reaches the active view and the touch reaches its document.
    Command(ID_VIEW_PING);
    Command(ID_EDIT_TOUCH);
    EXPECT_EQ(pView->pings, 1);
    EXPECT_STREQ(pSecond->m_text, "x");
    EXPECT_TRUE(pSecond->IsModified());

    // another child activated: the commands follow it
    m_app.m_pFrame->MDINext();
    Idle();
    CTestDoc* pFirst = ActiveDoc();
    ASSERT_NE(pFirst, pSecond);
    Command(ID_EDIT_TOUCH);
    EXPECT_STREQ(pFirst->m_text, "x");
    EXPECT_STREQ(pSecond->m_text, "x");
    // The second view is no longer active, so its ping count stays at 1.
    EXPECT_EQ(pView->pings, 1);

    // idle update reaches the status bar's indicator
    Idle();
    // Pane 1 is the projects indicator, filled by OnUpdateProjects during the idle pass just run.
    EXPECT_STREQ(m_app.m_pFrame->m_wndStatusBar.GetPaneText(1), "projects: 2");
}

TEST_F(MdiAppTest, SavedProjectsReopenFromFilesAndTheRecentList)
{
    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    // Saving under a path clears the modified flag and retitles the document with the file's name.
    ASSERT_TRUE(ActiveDoc()->DoSave(m_pathA.c_str()));
    EXPECT_FALSE(ActiveDoc()->IsModified());
    EXPECT_STREQ(ActiveDoc()->GetTitle(), "kx_mdi_a.kxp");
    // the archive's text: length byte and characters
    EXPECT_EQ(ReadFileBytes(m_pathA), std::string("\x01x", 2));

    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    Command(ID_EDIT_TOUCH);
    ASSERT_TRUE(ActiveDoc()->DoSave(m_pathB.c_str()));
    Command(ID_FILE_CLOSE);
    Command(ID_FILE_CLOSE);
    Idle();
    ASSERT_EQ(OpenCount(), 0);

    // both open again, each with its own text
    CDocument* pA = m_app.OpenDocumentFile(m_pathA.c_str());
    CDocument* pB = m_app.OpenDocumentFile(m_pathB.c_str());
    Idle();
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_STREQ(static_cast<CTestDoc*>(pA)->m_text, "x");
    EXPECT_STREQ(static_cast<CTestDoc*>(pB)->m_text, "xx");
    EXPECT_EQ(ChildCount(), 2);
    // The document opened last is the active one.
    EXPECT_EQ(ActiveDoc(), pB);

    // opening an open project activates its window instead
    EXPECT_EQ(m_app.OpenDocumentFile(m_pathA.c_str()), pA);
    Idle();
    EXPECT_EQ(ActiveDoc(), pA);
    EXPECT_EQ(OpenCount(), 2);

    // the recent list holds the newest first (activating an open project
    // is no opening) and reopens from the menu
    CRecentFileList& mru = *m_app.m_pRecentFileList;
    // B was the last opened, so it is first; A's second opening only activated its window and did
    // not move it up.
    EXPECT_EQ(mru[0].CompareNoCase(pB->GetPathName()), 0);
    EXPECT_EQ(mru[1].CompareNoCase(pA->GetPathName()), 0);
    // A is active after the activation above, so this closes A and leaves B.
    Command(ID_FILE_CLOSE); // closes A
    Idle();
    ASSERT_EQ(OpenCount(), 1);
    // The second recent entry is A, so A opens again and moves to the top of the list.
    Command(ID_FILE_MRU_FILE2);
    Idle();
    ASSERT_EQ(OpenCount(), 2);
    EXPECT_STREQ(ActiveDoc()->m_text, "x");
    EXPECT_EQ(ActiveDoc()->GetPathName().CompareNoCase(mru[0]), 0);

    // the File menu lists the recent files when it opens
    HMENU hFile = ::GetSubMenu(::GetMenu(m_app.m_pFrame->m_hWnd), 0);
    m_app.m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hFile), 0);
    char item[MAX_PATH + 8] = "";
    ::GetMenuStringA(hFile, ID_FILE_MRU_FILE1, item, sizeof(item), MF_BYCOMMAND);
    // The first recent item carries the "&1 " prefix and names A, now the newest.
    EXPECT_EQ(std::string(item).rfind("&1 ", 0), 0u) << item;
    EXPECT_NE(std::string(item).find("kx_mdi_a.kxp"), std::string::npos) << item;
    EXPECT_EQ(::GetMenuState(hFile, ID_FILE_MRU_FILE2, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // the list is kept in the profile when the program ends
    m_app.SaveStdProfileSettings();
    CString stored = m_app.GetProfileString("Recent File List", "File1");
    EXPECT_EQ(stored.CompareNoCase(mru[0]), 0);
}

TEST_F(MdiAppTest, ClosingAsksToSaveModifiedProjects)
{
    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    // A is saved and then modified again, while the second project is never touched, so exactly
    // one save prompt is expected.
    ASSERT_TRUE(ActiveDoc()->DoSave(m_pathA.c_str()));
    Command(ID_EDIT_TOUCH); // modified again: "xx" unsaved
    Command(ID_FILE_NEW);   // an untouched one asks nothing
    Idle();

    {
        kxgui::DialogAnswerer answerer(IDCANCEL);
        m_app.m_pFrame->SendMessage(WM_CLOSE);
        // Only the modified project asks; Cancel stops the close.
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_NE(answerer.Seen()[0].find("Save changes to"), std::string::npos) << answerer.Seen()[0];
        EXPECT_NE(answerer.Seen()[0].find("kx_mdi_a.kxp"), std::string::npos);
    }
    // cancelled: nothing closed
    ASSERT_NE(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(OpenCount(), 2);

    {
        kxgui::DialogAnswerer answerer(IDYES);
        m_app.m_pFrame->SendMessage(WM_CLOSE);
        EXPECT_EQ(answerer.Seen().size(), 1u);
    }
    // Yes saves A and the close goes on, destroying the main frame.
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(ReadFileBytes(m_pathA), std::string("\x02xx", 3));
}

TEST_F(MdiAppTest, AFailedOpenReportsAndLeavesNoDocument)
{
    {
        std::ofstream out(m_pathA, std::ios::binary);
        out << "\x05xy"; // says five characters, holds two
    }
    kxgui::DialogAnswerer answerer(IDOK);
    // IDOK dismisses the one error report; the short file must leave no document and no child
    // window behind.
    EXPECT_EQ(m_app.OpenDocumentFile(m_pathA.c_str()), nullptr);
    Idle();
    EXPECT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(ChildCount(), 0);
}

TEST_F(MdiAppTest, ScreenshotOfTwoProjectWindows)
{
    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    Command(ID_EDIT_TOUCH);
    // Tiled vertically so both projects show side by side in the capture.
    m_app.m_pFrame->MDITile(MDITILE_VERTICAL);
    m_app.m_pFrame->m_wndStatusBar.SetPaneText(0, "Ready");
    // Activated so the captured window is drawn as the active one.
    kxgui::Activate(m_app.m_pFrame->m_hWnd);
    Idle();
    ASSERT_EQ(ChildCount(), 2);
    kxgui::PixelBuffer image = kxgui::CaptureScreen(m_app.m_pFrame->m_hWnd, false);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_FALSE(kxgui::SaveArtifact(image, "mdi_app.png").empty());
}

TEST_F(MdiAppTest, AFailedSaveKeepsTheLastGoodFile)
{
    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    ASSERT_TRUE(ActiveDoc()->DoSave(m_pathA.c_str()));
    // The '!' makes the next store throw.
    Command(ID_EDIT_BREAK);
    {
        kxgui::DialogAnswerer answerer(IDOK);
        // DoFileSave saves to the document's existing path; it returns false and the failure is
        // shown once.
        EXPECT_FALSE(ActiveDoc()->DoFileSave());
        EXPECT_EQ(answerer.Seen().size(), 1u); // the failure is reported
    }
    EXPECT_TRUE(ActiveDoc()->IsModified());
    // The file still holds the text of the last good save, "x".
    EXPECT_EQ(ReadFileBytes(m_pathA), std::string("\x01x", 2));
    // No file with the ".saving~" suffix is left beside the project.
    EXPECT_EQ(::GetFileAttributesA((m_pathA + ".saving~").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MdiAppTest, DroppedFilesOpenAsProjects)
{
    Command(ID_FILE_NEW);
    Command(ID_EDIT_TOUCH);
    ASSERT_TRUE(ActiveDoc()->DoSave(m_pathA.c_str()));
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(OpenCount(), 0);

    // What the shell hands over: DROPFILES and a double-zero-ended list.
    std::string list = m_pathA + '\0' + '\0';
    // Zero-initialised, so fWide and the other DROPFILES fields are zero and the names are read as
    // ANSI; pFiles gives the offset of the list just after the header.
    HGLOBAL hDrop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* pDrop = static_cast<DROPFILES*>(::GlobalLock(hDrop));
    pDrop->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(pDrop) + sizeof(DROPFILES), list.data(), list.size());
    ::GlobalUnlock(hDrop);
    m_app.m_pFrame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop));
    Idle();
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_STREQ(ActiveDoc()->m_text, "x");
}

TEST_F(MdiAppTest, TheWindowMenuListsTheChildrenAndActivatesThem)
{
    Command(ID_FILE_NEW);
    Command(ID_FILE_NEW);
    Idle();
    // The window list entries are numbered from AFX_IDM_FIRST_MDICHILD, one for each child.
    HMENU hWindow = m_app.m_pFrame->GetWindowMenuPopup(::GetMenu(m_app.m_pFrame->m_hWnd));
    ASSERT_NE(hWindow, nullptr);
    char item[64] = "";
    EXPECT_GT(::GetMenuStringA(hWindow, AFX_IDM_FIRST_MDICHILD, item, sizeof(item), MF_BYCOMMAND), 0);
    EXPECT_GT(::GetMenuStringA(hWindow, AFX_IDM_FIRST_MDICHILD + 1, item, sizeof(item), MF_BYCOMMAND), 0);
    CTestDoc* pSecond = ActiveDoc();
    // the other child, by its entry in the list
    for (UINT nID = AFX_IDM_FIRST_MDICHILD; nID < AFX_IDM_FIRST_MDICHILD + 2; ++nID)
    {
        Command(nID);
        Idle();
        if (ActiveDoc() != pSecond)
            break;
    }
    EXPECT_NE(ActiveDoc(), pSecond);
    EXPECT_STREQ(ActiveDoc()->GetTitle(), "project1");
    // the window commands are enabled only with children
    Command(ID_WINDOW_CASCADE);
    Command(ID_FILE_CLOSE);
    Command(ID_FILE_CLOSE);
    Idle();
    HMENU hFrameMenu = ::GetMenu(m_app.m_pFrame->m_hWnd);
    HMENU hFrameWindow = ::GetSubMenu(hFrameMenu, 2);
    // WM_INITMENUPOPUP makes the frame run its command updates for that popup before its state is
    // read.
    m_app.m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hFrameWindow), 2);
    EXPECT_TRUE(::GetMenuState(hFrameWindow, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MdiAppTest, TheFrameTitleFollowsTheActiveProjectInEveryState)
{
    CMDIFrameWnd* pFrame = m_app.m_pFrame;
    auto title = [&]
    {
        char text[128] = "";
        ::GetWindowTextA(pFrame->m_hWnd, text, sizeof(text));
        return std::string(text);
    };
    auto active = [&] { return pFrame->MDIGetActive(); };
    // Each step acts, lets the application go idle, then compares the frame's caption; the system
    // shows a maximised child's name in brackets.
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* expected;
    } steps[] = {
        {"no project", [] {}, "KxFrameTest"},
        {"a new project", [&] { Command(ID_FILE_NEW); }, "KxFrameTest - project1"},
        {"maximised", [&] { active()->MDIMaximize(); }, "KxFrameTest - [project1]"},
        {"tiled", [&] { Command(ID_WINDOW_TILE_HORZ); }, "KxFrameTest - project1"},
        // the system adds the maximised child's name to the frame's own
        // title, which must lose the project's name first
        {"maximised after tiling", [&] { active()->MDIMaximize(); }, "KxFrameTest - [project1]"},
        {"restored", [&] { active()->MDIRestore(); }, "KxFrameTest - project1"},
        {"maximised by its system command", [&] { active()->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE); },
         "KxFrameTest - [project1]"},
        {"a second project", [&] { Command(ID_FILE_NEW); }, "KxFrameTest - [project2]"},
        {"cascaded", [&] { Command(ID_WINDOW_CASCADE); }, "KxFrameTest - project2"},
        {"minimised", [&] { active()->ShowWindow(SW_MINIMIZE); }, "KxFrameTest - project1"},
        {"the other maximised", [&] { active()->MDIMaximize(); }, "KxFrameTest - [project1]"},
        // the next child takes over the maximised state
        {"one closed", [&] { Command(ID_FILE_CLOSE); }, "KxFrameTest - [project2]"},
        {"the last closed", [&] { Command(ID_FILE_CLOSE); }, "KxFrameTest"},
    };
    // In the minimised step, minimising project2 hands activation to project1; in the close step,
    // closing the maximised project1 leaves project2 maximised.
    for (const auto& step : steps)
    {
        step.act();
        Idle();
        EXPECT_EQ(title(), step.expected) << step.what;
    }
}

// Every caption the frame shows, as the user sees it.
std::vector<std::string>* g_pCaptions = nullptr;
HWND g_hCaptionOf = nullptr;

// A WH_CALLWNDPROCRET hook runs after WM_SETTEXT has been handled, so GetWindowText reads the
// caption just set, and every caption passed through is recorded, not only the last one.
LRESULT CALLBACK RecordCaption(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto* pMsg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (nCode == HC_ACTION && g_pCaptions && pMsg->hwnd == g_hCaptionOf && pMsg->message == WM_SETTEXT)
    {
        char text[128] = "";
        ::GetWindowTextA(pMsg->hwnd, text, sizeof(text));
        g_pCaptions->push_back(text);
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Switching restores the maximised child left behind while the next one
// is maximised: the caption never names the one left behind, not even for
// a moment, since the system keeps whatever the frame last gave it.
TEST_F(MdiAppTest, SwitchingMaximisedProjectsNamesOnlyTheActiveOne)
{
    CMDIFrameWnd* pFrame = m_app.m_pFrame;
    Command(ID_FILE_NEW);
    // Maximised before the second project is created, so the second comes up maximised.
    pFrame->MDIGetActive()->MDIMaximize();
    Command(ID_FILE_NEW);
    Idle();
    // The child just below the active one in z-order, i.e. the other of the two.
    auto other = [&] { return CWnd::FromHandle(::GetWindow(pFrame->MDIGetActive()->m_hWnd, GW_HWNDNEXT)); };
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* expected;
    } steps[] = {
        {"the next project", [&] { pFrame->MDINext(); }, "KxFrameTest - [project1]"},
        {"the next one again", [&] { pFrame->MDINext(); }, "KxFrameTest - [project2]"},
        {"the other activated", [&] { pFrame->MDIActivate(other()); }, "KxFrameTest - [project1]"},
        {"the first activated again", [&] { pFrame->MDIActivate(other()); }, "KxFrameTest - [project2]"},
        {"the next by its system command", [&] { pFrame->MDIGetActive()->SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW); },
         "KxFrameTest - [project1]"},
    };
    std::vector<std::string> captions;
    g_pCaptions = &captions;
    g_hCaptionOf = pFrame->m_hWnd;
    // Hooks only this thread, where the frame and the test run.
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, RecordCaption, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    for (const auto& step : steps)
    {
        captions.clear();
        step.act();
        Idle();
        // Every switch must set the caption at least once.
        ASSERT_FALSE(captions.empty()) << step.what;
        EXPECT_EQ(captions.back(), step.expected) << step.what;
        // Any caption other than the bare name or the expected one would mean the project left
        // behind was shown, however briefly.
        for (const std::string& caption : captions)
            EXPECT_TRUE(caption == "KxFrameTest" || caption == step.expected) << step.what << ": " << caption;
    }
    ::UnhookWindowsHookEx(hHook);
    // Cleared because captions goes out of scope when the test ends.
    g_pCaptions = nullptr;
}

TEST_F(MdiAppTest, ASecondWindowOnAProjectSharesItsDocument)
{
    Command(ID_FILE_NEW);
    Idle();
    CTestDoc* pDoc = ActiveDoc();
    CMDIChildWnd* pFirst = m_app.m_pFrame->MDIGetActive();
    // Opens a second child frame on the active document instead of a new document.
    Command(ID_WINDOW_NEW);
    Idle();
    CMDIChildWnd* pSecond = m_app.m_pFrame->MDIGetActive();
    ASSERT_NE(pSecond, pFirst);
    EXPECT_EQ(ActiveDoc(), pDoc);
    EXPECT_EQ(OpenCount(), 1);
    char caption[64] = "";
    ::GetWindowTextA(pSecond->m_hWnd, caption, sizeof(caption));
    // With two windows on a document, each caption gets its number after a colon.
    EXPECT_STREQ(caption, "project1:2");
    ::GetWindowTextA(pFirst->m_hWnd, caption, sizeof(caption));
    EXPECT_STREQ(caption, "project1:1");

    // an edit updates every view but the one that made it
    auto* pView1 = static_cast<CTestView*>(pFirst->GetActiveView());
    auto* pView2 = static_cast<CTestView*>(pSecond->GetActiveView());
    int before1 = pView1->updates, before2 = pView2->updates;
    // The sender is left out, so only the first view counts an update.
    pDoc->UpdateAllViews(pView2);
    EXPECT_EQ(pView1->updates, before1 + 1);
    EXPECT_EQ(pView2->updates, before2);

    // closing one of the two windows of a modified project asks nothing
    Command(ID_EDIT_TOUCH);
    {
        kxgui::DialogAnswerer answerer(IDCANCEL);
        // The document still has a view in the first window, so closing this one asks nothing and
        // the first caption loses its ":1".
        pSecond->SendMessage(WM_CLOSE);
        Idle();
        EXPECT_TRUE(answerer.Seen().empty());
    }
    EXPECT_EQ(OpenCount(), 1);
    ::GetWindowTextA(pFirst->m_hWnd, caption, sizeof(caption));
    EXPECT_STREQ(caption, "project1");
    // the last one asks, and cancelling keeps it
    {
        kxgui::DialogAnswerer answerer(IDCANCEL);
        // The document's last window asks to save, and Cancel keeps the document open.
        pFirst->SendMessage(WM_CLOSE);
        EXPECT_EQ(answerer.Seen().size(), 1u);
    }
    EXPECT_EQ(OpenCount(), 1);
}

TEST_F(MdiAppTest, TheActiveProjectsAcceleratorsRunItsCommands)
{
    Command(ID_FILE_NEW);
    Idle();
    // The frame must be in the foreground and the view focused for the injected keys to reach this
    // thread.
    kxgui::Activate(m_app.m_pFrame->m_hWnd);
    ::SetFocus(m_app.m_pFrame->MDIGetActive()->GetActiveView()->m_hWnd);
    // Ctrl+T, the project menu's Touch, as real input (the harness's own
    // key helper would pump the keys past the frame).
    INPUT keys[4] = {};
    // Control down, T down, T up, Control up: indices 2 and 3 get the key-up flag.
    const WORD vks[4] = {VK_CONTROL, 'T', 'T', VK_CONTROL};
    for (int i = 0; i < 4; ++i)
    {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = vks[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    ::SendInput(4, keys, sizeof(INPUT));
    // The program's own loop, so the frame sees the keys before dispatch.
    for (int quiet = 0, round = 0; quiet < 3 && round < 200; ++round)
    {
        MSG msg;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT)
        {
            // PumpMessage runs the framework's PreTranslateMessage, where the active child's
            // accelerators turn Ctrl+T into the Touch command.
            m_app.PumpMessage();
            quiet = 0;
        }
        else
        {
            ++quiet;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    // One 'x' shows the accelerator ran the Touch command on the active document once.
    EXPECT_STREQ(ActiveDoc()->m_text, "x");
}

} // namespace

namespace
{
// The list RecordMenuSet appends to; nothing is recorded while it is null.
std::vector<std::string>* g_pMenuSets = nullptr;
HWND g_hWatchedClient = nullptr;

// Each menu the MDI client is given, and the active child's state then.
LRESULT CALLBACK RecordMenuSet(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && g_pMenuSets && pMsg->hwnd == g_hWatchedClient && pMsg->message == WM_MDISETMENU)
    {
        BOOL bMax = FALSE;
        const HWND hActive = reinterpret_cast<HWND>(
            ::SendMessageA(g_hWatchedClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMax)));
        char title[64] = "";
        ::GetWindowTextA(hActive, title, sizeof(title));
        g_pMenuSets->push_back(std::string(title) + (bMax ? " maximised" : " restored"));
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// A switch from a maximised project to another brings the other up
// maximised: the frame's menu, and the bars that show it, never see the
// active project restored in between. Next sends the one left to the
// bottom, previous brings up the bottom one.
TEST_F(MdiAppTest, SwitchingMaximisedProjectsKeepsTheActiveOneMaximised)
{
    CMDIFrameWnd* pFrame = m_app.m_pFrame;
    Command(ID_FILE_NEW);
    // Only the first project is maximised explicitly; the next two come up maximised, leaving
    // z-order project3, project2, project1.
    pFrame->MDIGetActive()->MDIMaximize();
    Command(ID_FILE_NEW);
    Command(ID_FILE_NEW);
    Idle();
    // The child directly below the active one in z-order.
    auto below = [&] { return CWnd::FromHandle(::GetWindow(pFrame->MDIGetActive()->m_hWnd, GW_HWNDNEXT)); };
    auto system = [&](UINT nCmd) { pFrame->MDIGetActive()->SendMessage(WM_SYSCOMMAND, nCmd); };
    // With z-order 3, 2, 1: next sends 3 to the bottom (2, 1, 3), next again gives 1 (1, 3, 2),
    // previous brings up 2 (2, 1, 3), previous again brings up 3 (3, 2, 1), and activating the one
    // below gives 2.
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* active;
    } steps[] = {
        {"the next", [&] { pFrame->MDINext(); }, "project2"},
        {"the next again", [&] { system(SC_NEXTWINDOW); }, "project1"},
        {"the previous", [&] { pFrame->MDIPrev(); }, "project2"},
        {"the previous again", [&] { system(SC_PREVWINDOW); }, "project3"},
        {"the one below activated", [&] { pFrame->MDIActivate(below()); }, "project2"},
    };
    std::vector<std::string> menuSets;
    g_pMenuSets = &menuSets;
    g_hWatchedClient = pFrame->m_hWndMDIClient;
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordMenuSet, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    for (const auto& step : steps)
    {
        menuSets.clear();
        step.act();
        Idle();
        BOOL bMax = FALSE;
        CMDIChildWnd* pActive = pFrame->MDIGetActive(&bMax);
        ASSERT_NE(pActive, nullptr) << step.what;
        CString title;
        pActive->GetWindowText(title);
        EXPECT_STREQ(title, step.active) << step.what;
        // The active child must end each switch still maximised.
        EXPECT_TRUE(bMax) << step.what;
        // Each switch hands the client at least one menu, and each one recorded must see the new
        // active project already maximised.
        EXPECT_FALSE(menuSets.empty()) << step.what;
        for (const std::string& set : menuSets)
            EXPECT_EQ(set, std::string(step.active) + " maximised") << step.what;
    }
    ::UnhookWindowsHookEx(hHook);
    g_pMenuSets = nullptr;
}
} // namespace
