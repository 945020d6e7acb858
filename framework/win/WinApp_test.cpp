// The application's profile in the registry and its command line.
#include "framework/win/CommandLineInfo.h"
#include "framework/win/Document.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"

#include "tests/gui/GuiHarness.h"

#include <dde.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Every profile test uses this key name. SetUp and TearDown delete its tree under HKCU\Software,
// so each test starts empty and leaves nothing behind.
const char kKey[] = "KxProfileTests";

class ProfileTest : public ::testing::Test
{
protected:
    // Deleting in SetUp as well clears anything an aborted earlier run left.
    void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KxProfileTests"); }
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KxProfileTests"); }

    // What the registry itself holds, read without the framework.
    static bool ReadRaw(const char* section, const char* entry, DWORD* pType, std::string* pData)
    {
        // The path mirrors GetAppRegistryKey: Software\<key>\<application name>\<section>. The
        // name here must match the name each test gives its CWinApp.
        std::string path = std::string("Software\\KxProfileTests\\Kestrelux\\") + section;
        HKEY hKey;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        // cb comes back as the size actually stored, terminator included, so the data can be
        // compared byte for byte.
        char buf[256];
        DWORD cb = sizeof(buf);
        bool ok = ::RegQueryValueExA(hKey, entry, nullptr, pType, reinterpret_cast<BYTE*>(buf), &cb) == ERROR_SUCCESS;
        ::RegCloseKey(hKey);
        if (ok)
            pData->assign(buf, cb);
        return ok;
    }
};

// The pointers, the raw registry types and bytes, and the round trip through the framework are all
// checked.
TEST_F(ProfileTest, ValuesLiveUnderSoftwareKeyAndApplication)
{
    CWinApp app("Kestrelux");
    app.SetRegistryKey(kKey);
    EXPECT_STREQ(app.m_pszRegistryKey, kKey);
    EXPECT_STREQ(app.m_pszProfileName, "Kestrelux");

    EXPECT_TRUE(app.WriteProfileInt("Settings", "MF_MX", 1));
    EXPECT_TRUE(app.WriteProfileString("Settings", "MF_ID", "C:\\dvd\\VIDEO_TS"));

    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(ReadRaw("Settings", "MF_MX", &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // These are the four bytes of the DWORD 1, least significant first.
    EXPECT_EQ(data, std::string("\x01\0\0\0", 4));
    ASSERT_TRUE(ReadRaw("Settings", "MF_ID", &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The 15 characters plus the terminator make 16 bytes, because WriteProfileString stores
    // strlen + 1.
    EXPECT_EQ(data, std::string("C:\\dvd\\VIDEO_TS\0", 16));

    EXPECT_EQ(app.GetProfileInt("Settings", "MF_MX", 7), 1u);
    EXPECT_STREQ(app.GetProfileString("Settings", "MF_ID"), "C:\\dvd\\VIDEO_TS");
}

TEST_F(ProfileTest, MissingOrMistypedValuesGiveTheDefault)
{
    CWinApp app("Kestrelux");
    app.SetRegistryKey(kKey);
    // The missing entries give back their defaults unchanged, negative defaults included once cast
    // back to int.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "MF_PM", 4)), 4);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "X", -1)), -1);
    EXPECT_STREQ(app.GetProfileString("Settings", "MF_ED", "none"), "none");
    // With a null default, the result is an empty string rather than a null one.
    EXPECT_STREQ(app.GetProfileString("Settings", "MF_ED"), "");

    // a number asked for as text and text asked for as a number
    app.WriteProfileInt("Settings", "N", 3);
    app.WriteProfileString("Settings", "S", "3");
    // N is a REG_DWORD, so GetProfileString's REG_SZ check fails. S is a REG_SZ, so
    // GetProfileInt's REG_DWORD check fails. Each gives back its default.
    EXPECT_STREQ(app.GetProfileString("Settings", "N", "d"), "d");
    EXPECT_EQ(app.GetProfileInt("Settings", "S", 9), 9u);
}

TEST_F(ProfileTest, AStoredTextWithoutTerminatorIsReadWhole)
{
    CWinApp app("Kestrelux");
    app.SetRegistryKey(kKey);
    // The value is written straight through the section key, with 3 bytes and no terminator.
    // GetProfileString must still read all of "abc".
    HKEY hSection = app.GetSectionKey("Settings");
    ASSERT_NE(hSection, nullptr);
    ::RegSetValueExA(hSection, "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
    ::RegCloseKey(hSection);
    EXPECT_STREQ(app.GetProfileString("Settings", "Raw"), "abc");
}

TEST_F(ProfileTest, WritingNullRemovesTheEntryOrTheSection)
{
    CWinApp app("Kestrelux");
    app.SetRegistryKey(kKey);
    app.WriteProfileString("Recent File List", "File1", "a.kxp");
    app.WriteProfileString("Recent File List", "File2", "b.kxp");
    // A null value deletes just that entry; File2 is left untouched.
    EXPECT_TRUE(app.WriteProfileString("Recent File List", "File1", nullptr));
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File1", "gone"), "gone");
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File2"), "b.kxp");
    // A null entry deletes the whole section tree, so File2 goes as well.
    EXPECT_TRUE(app.WriteProfileString("Recent File List", nullptr, nullptr));
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File2", "gone"), "gone");
}

// SetRegistryKey calls EnsureAppName here. Only a non-empty name is checked, because the module's
// name depends on how the tests are built.
TEST_F(ProfileTest, WithoutANameTheApplicationTakesItsTitleString)
{
    // The test program has no title string of its own: the module's name.
    CWinApp app;
    app.SetRegistryKey(kKey);
    ASSERT_NE(app.m_pszAppName, nullptr);
    EXPECT_STREQ(app.m_pszProfileName, app.m_pszAppName);
    EXPECT_GT(std::string(app.m_pszAppName).size(), 0u);
}

// Each case is a command line with the shell command and file name it must produce. "/p" is a flag
// followed by the last argument, so it prints. "-Embedding" is a flag and leaves FileNew.
TEST(CommandLineTest, NoPathAsksForANewDocumentAndAPathOpensIt)
{
    const struct
    {
        const char* cmdLine;
        int shellCommand;
        const char* fileName;
    } cases[] = {
        {"", CCommandLineInfo::FileNew, ""},
        {"   ", CCommandLineInfo::FileNew, ""},
        {"C:\\dvd\\project.kxp", CCommandLineInfo::FileOpen, "C:\\dvd\\project.kxp"},
        {"\"C:\\My Discs\\VIDEO_TS\\VTS_01_1.VOB\"", CCommandLineInfo::FileOpen,
         "C:\\My Discs\\VIDEO_TS\\VTS_01_1.VOB"},
        {"/p \"C:\\a b.kxp\"", CCommandLineInfo::FilePrint, "C:\\a b.kxp"},
        {"-Embedding", CCommandLineInfo::FileNew, ""},
        {"C:\\dvd", CCommandLineInfo::FileOpen, "C:\\dvd"},
    };
    for (const auto& c : cases)
    {
        // A fresh application is made for each case. The command line is copied because
        // m_lpCmdLine is a writable LPSTR.
        CWinApp app("Kestrelux");
        char buffer[256];
        strcpy(buffer, c.cmdLine);
        app.m_lpCmdLine = buffer;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.shellCommand) << c.cmdLine;
        EXPECT_STREQ(info.m_strFileName, c.fileName) << c.cmdLine;
    }
}

TEST(CommandLineTest, QuotesAndBackslashesSplitAsTheRuntimeSplitsThem)
{
    CStringArray args;
    // The expected splits follow the runtime's rules. Two backslashes before a quote become one
    // and the quote opens quoting, giving "d\e f". A backslashed quote is kept as a quote, ""
    // makes an empty argument, and a backslash before no quote stays.
    CCommandLineInfo::SplitCommandLine("a \"b c\" d\\\\\"e f\" g\\\"h \"\" i\\j", args);
    ASSERT_EQ(args.GetSize(), 6);
    EXPECT_STREQ(args[0], "a");
    EXPECT_STREQ(args[1], "b c");
    EXPECT_STREQ(args[2], "d\\e f");
    EXPECT_STREQ(args[3], "g\"h");
    EXPECT_STREQ(args[4], "");
    EXPECT_STREQ(args[5], "i\\j");
    // A null command line clears the array.
    CCommandLineInfo::SplitCommandLine(nullptr, args);
    EXPECT_EQ(args.GetSize(), 0);
}

// Records the command line InitInstance sees and counts the calls to ExitInstance. When
// constructed with FALSE, initialization fails at once. Otherwise it shows a frame and posts
// WM_CLOSE, so Run's loop ends after its first messages.
class CQuickApp : public CWinApp
{
public:
    explicit CQuickApp(BOOL bStart) : CWinApp("Kestrelux"), m_bStart(bStart) {}
    int exits = 0;
    CString cmdLineSeen;
    BOOL InitInstance() override
    {
        cmdLineSeen = m_lpCmdLine;
        if (!m_bStart)
            return FALSE;
        auto* pFrame = new CFrameWnd;
        if (!pFrame->Create(nullptr, "quick", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)))
            return FALSE;
        m_pMainWnd = pFrame;
        pFrame->ShowWindow(m_nCmdShow);
        // The user closes the window as soon as the loop runs.
        pFrame->PostMessage(WM_CLOSE);
        return TRUE;
    }
    int ExitInstance() override
    {
        ++exits;
        return CWinApp::ExitInstance();
    }

private:
    BOOL m_bStart;
};

// Both paths, the failed start and the one that runs and closes, must return 0, call ExitInstance
// exactly once, see the command line, and end with no main window.
TEST(AppMainTest, TheProgramRunsUntilItsMainWindowCloses)
{
    char cmdLine[] = "C:\\dvd\\project.kxp";
    for (BOOL bStart : {TRUE, FALSE})
    {
        CQuickApp app(bStart);
        EXPECT_EQ(AfxWinMain(::GetModuleHandleA(nullptr), nullptr, cmdLine, SW_SHOWNORMAL), 0);
        EXPECT_EQ(app.exits, 1);
        EXPECT_STREQ(app.cmdLineSeen, cmdLine);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
}

// ---- the shell's DDE ---------------------------------------------------------

// What a DDE client window heard from the server.
struct DdeHeard
{
    // Each answer to an initiate records the application and topic names, and the server window
    // goes in servers at the same index.
    std::vector<std::pair<std::string, std::string>> initiateAcks; // application, topic
    std::vector<HWND> servers;
    // The status and the command memory handle come from each acknowledgement of an execute.
    std::vector<std::pair<WORD, HGLOBAL>> executeAcks; // status, command memory
    int terminates = 0;
};
// This is global because the window procedure is a plain function with no object to hold state.
DdeHeard g_heard;
// An acknowledgement sent while the client initiates answers the initiate.
bool g_bInitiating = false;

std::string AtomText(ATOM atom)
{
    // An atom that cannot be read leaves the text empty.
    char text[64] = "";
    ::GlobalGetAtomNameA(atom, text, sizeof(text));
    return text;
}

LRESULT CALLBACK DdeClientProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The server's atoms in the acknowledgement belong to the client, so they are deleted once
    // their text is read.
    if (message == WM_DDE_ACK && g_bInitiating)
    {
        // the answer to an initiate: atoms of the server's, for the client
        // to delete
        g_heard.initiateAcks.push_back({AtomText(LOWORD(lParam)), AtomText(HIWORD(lParam))});
        g_heard.servers.push_back(reinterpret_cast<HWND>(wParam));
        ::GlobalDeleteAtom(LOWORD(lParam));
        ::GlobalDeleteAtom(HIWORD(lParam));
        return 0;
    }
    if (message == WM_DDE_ACK)
    {
        // An execute acknowledgement packs the status and the command handle into lParam. The
        // packed lParam is freed after unpacking, and the handle is kept for Execute to check and
        // free.
        UINT_PTR lo = 0, hi = 0;
        ::UnpackDDElParam(WM_DDE_ACK, lParam, &lo, &hi);
        ::FreeDDElParam(WM_DDE_ACK, lParam);
        g_heard.executeAcks.push_back({WORD(lo), reinterpret_cast<HGLOBAL>(hi)});
        return 0;
    }
    if (message == WM_DDE_TERMINATE)
    {
        ++g_heard.terminates;
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

class CShellOpenApp : public CWinApp
{
public:
    CShellOpenApp() : CWinApp("Kestrelux") {}
    // Every file opens but a missing one.
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override
    {
        opened.push_back(lpszFileName);
        // The member document serves as the non-null result that means a file opened.
        return std::strstr(lpszFileName, "missing") ? nullptr : &document;
    }
    std::vector<std::string> opened;
    CDocument document;
};

class ShellOpenTest : public ::testing::Test
{
protected:
    // Each test starts with nothing heard, a fresh client window, and a frame installed as the
    // application's main window.
    void SetUp() override
    {
        g_heard = DdeHeard();
        m_hClient = kxgui::CreateTestWindow(100, 100, "DDE client", DdeClientProc);
        ASSERT_NE(m_hClient, nullptr);
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Kestrelux", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        m_app.m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        // The main window pointer is cleared before the frame is destroyed. ExitInstance then
        // deletes any atoms that EnableShellOpen added.
        m_app.m_pMainWnd = nullptr;
        if (m_pFrame != nullptr)
            m_pFrame->DestroyWindow();
        if (m_hClient != nullptr)
            ::DestroyWindow(m_hClient);
        m_app.ExitInstance();
    }

    // The initiate a client sends, with atoms it deletes after.
    void Initiate(HWND hServer, const char* application, const char* topic)
    {
        // A null name is sent as atom 0, which asks any server or topic to answer.
        const ATOM aApp = application ? ::GlobalAddAtomA(application) : 0;
        const ATOM aTopic = topic ? ::GlobalAddAtomA(topic) : 0;
        // The flag is set only around the synchronous SendMessage, so acknowledgements that arrive
        // during it are taken as answers to the initiate.
        g_bInitiating = true;
        ::SendMessageA(hServer, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(m_hClient), MAKELPARAM(aApp, aTopic));
        g_bInitiating = false;
        if (aApp)
            ::GlobalDeleteAtom(aApp);
        if (aTopic)
            ::GlobalDeleteAtom(aTopic);
    }

    // Posts the command and waits for its acknowledgement, which gives the
    // memory back; its status, or -1 when none came.
    int Execute(const char* command)
    {
        // The command is copied with its terminator into shareable global memory and posted, not
        // sent. Messages are then pumped until a new acknowledgement appears.
        const size_t nLength = strlen(command) + 1;
        HGLOBAL hCommand = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, nLength);
        memcpy(::GlobalLock(hCommand), command, nLength);
        ::GlobalUnlock(hCommand);
        const size_t nBefore = g_heard.executeAcks.size();
        ::PostMessageA(m_pFrame->m_hWnd, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(m_hClient),
                       reinterpret_cast<LPARAM>(hCommand));
        if (!kxgui::PumpUntil([&] { return g_heard.executeAcks.size() > nBefore; }))
        {
            ADD_FAILURE() << "gave up waiting for the acknowledgement of " << command;
            return -1;
        }
        // The acknowledgement must return the same memory handle, and the client frees it.
        EXPECT_EQ(g_heard.executeAcks.back().second, hCommand);
        ::GlobalFree(g_heard.executeAcks.back().second);
        return g_heard.executeAcks.back().first;
    }

    CShellOpenApp m_app;
    CFrameWnd* m_pFrame = nullptr;
    HWND m_hClient = nullptr;
};

TEST_F(ShellOpenTest, TheMainFrameAnswersTheShellsConversation)
{
    // without shell open the frame is no server
    Initiate(m_pFrame->m_hWnd, "Kestrelux", "System");
    // Before EnableShellOpen adds its atoms, the frame does not answer.
    EXPECT_TRUE(g_heard.initiateAcks.empty());

    m_app.EnableShellOpen();
    const struct
    {
        const char* application;
        const char* topic;
        bool answered;
    } initiates[] = {
        {"Kestrelux", "System", true}, {"KESTRELUX", "system", true}, {nullptr, nullptr, true},
        {"Kestrelux", nullptr, true},  {"Other", "System", false},    {"Kestrelux", "Other", false},
    };
    for (const auto& c : initiates)
    {
        g_heard.initiateAcks.clear();
        g_heard.servers.clear();
        Initiate(m_pFrame->m_hWnd, c.application, c.topic);
        if (!c.answered)
        {
            EXPECT_TRUE(g_heard.initiateAcks.empty()) << c.application << " " << c.topic;
            continue;
        }
        ASSERT_EQ(g_heard.initiateAcks.size(), 1u) << (c.application ? c.application : "(any)");
        EXPECT_EQ(g_heard.initiateAcks[0], std::make_pair(std::string("Kestrelux"), std::string("System")));
        EXPECT_EQ(g_heard.servers[0], m_pFrame->m_hWnd);
    }

    // another frame of the program is no server
    g_heard.initiateAcks.clear();
    CFrameWnd* pOther = new CFrameWnd;
    ASSERT_TRUE(pOther->Create(nullptr, "other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    Initiate(pOther->m_hWnd, "Kestrelux", "System");
    EXPECT_TRUE(g_heard.initiateAcks.empty());
    pOther->DestroyWindow();

    // Two open commands in one string open both paths, in order.
    EXPECT_EQ(Execute("[open(\"C:\\discs\\a b.kxp\")][open(\"D:\\VIDEO_TS\")]"), 0x8000);
    EXPECT_EQ(m_app.opened, std::vector<std::string>({"C:\\discs\\a b.kxp", "D:\\VIDEO_TS"}));
    // a file that does not open, and what is not an open command, are
    // refused
    EXPECT_EQ(Execute("[open(\"C:\\missing.kxp\")]"), 0);
    // Neither of these opens a file and both are refused, so only the failed open adds to the
    // list.
    EXPECT_EQ(Execute("[print(\"C:\\a.kxp\")]"), 0);
    // while a modal state holds the frame, the file would open inside it
    m_pFrame->EnableWindow(FALSE);
    EXPECT_EQ(Execute("[open(\"C:\\b.kxp\")]"), 0x4000);
    m_pFrame->EnableWindow(TRUE);
    // There are three paths: the two opened first and the missing one. The print command and the
    // open attempted while the frame was disabled add nothing.
    EXPECT_EQ(m_app.opened.size(), 3u);

    ::PostMessageA(m_pFrame->m_hWnd, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(m_hClient), 0);
    // The client's terminate must be answered with exactly one terminate from the server.
    EXPECT_TRUE(kxgui::PumpUntil([] { return g_heard.terminates == 1; })) << "the server's terminate never came";
}

} // namespace
