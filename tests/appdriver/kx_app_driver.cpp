// kx_app_driver: drives Kestrelux.exe end to end as a user would. It starts
// the program in its own working folder with a private registry seed, posts
// menu commands, answers the program's dialogs and message boxes, reads the
// log pane and registry values, takes screenshots and ends the
// program it started (and only that one).
//
//   kx_app_driver SCENARIO PROGRAM WORK_FOLDER SOURCE_FOLDER
//
// Scenarios: startup, import, import-parent, export-to-source, merge,
// panes (the content panes, menus and options looked through),
// edit (a block hidden with the keyboard in the project window, exported
// before and after its undo), projects (save, the recent-file list, a
// truncated file, a moved source),
// stored (a project the engine's driver stored with an edit, which the
// calling script makes first), exports (the update, modified-files, test
// and all-projects exports beside Export DVD), realinput (the program driven with keys and
// clicks only, through SendInput), controls (the theme menu's mnemonic
// underlines, a combo box under the mouse, the About box's OK held by
// Space and an Options check box held by the mouse while Tab moves the focus
// on), frames (where the dialogs
// open and what the frame's title says as project windows are tiled,
// maximised and closed), maximised (the maximised main window stays where
// the system maximised it as projects open, merge and the layout resets, and
// Ctrl+F6 between maximised projects names and paints the one shown, keeps
// the projects' area in place and paints none of those it hides), themes
// (the Options dialog's edit boxes show their border in the themes of the XP
// family), shellopen (a project and a DVD folder opened over
// DDE, as the shell opens them, in the running program), treekeys (the disc
// tree's keys for collapsing and hiding), oldfiles (an export into a folder
// with an old disc, whose files are kept), secondprogram (a second program
// in the folder of a running one, and the log file), keys (context menus and
// the menu bar from the keyboard while a pane has the focus), layout (the
// track panes auto-hidden, then Layout > Reset), mergestreams (the merge
// dialog's warning after a VMG menu track is deleted), folder-back
// (Backspace in the export's folder chooser, then Select), progress (Pause,
// Resume, Cancel and Escape on the progress window of the export of a large
// disc), exportall (Export All of three projects whose second fails), check
// (the short run of scripts/run.sh --check on any path) and, for the idle
// benchmark (tests/bench/kx_idle_bench.sh), never as a test:
//
//   kx_app_driver idle PROGRAM WORK_FOLDER SOURCE_FOLDER PROJECTS SECONDS
//
// which imports the source folder PROJECTS times (the first on the command
// line, the others over DDE), prints "idle", leaves the program alone for
// SECONDS and closes it; for the switch benchmark
// (tests/bench/kx_switch_bench.sh), never as a test:
//
//   kx_app_driver switch PROGRAM WORK_FOLDER SOURCE_FOLDER PLAIN_MDI TURNS
//
// which times switches between maximised projects against a plain MDI
// program of the framework (SwitchBench below);
// and for the export benchmark
// (tests/bench/kx_gui_export_bench.sh):
//
//   kx_app_driver exportbench PROGRAM WORK_FOLDER SOURCE_FOLDER OUT_FOLDER
//
// which imports, exports into OUT_FOLDER, saves and loads the source's
// project, and prints how long each took.
//
// Each scenario prints one line per check ("ok" or "FAIL") and leaves its
// exports and projects in WORK_FOLDER for the calling script, which compares
// them with the source disc. Exit code 0 when every check passed, 1 when one
// failed, 2 for bad usage.
#include "tests/gui/GuiHarness.h"
#include "tests/support/TextInk.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <ddeml.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

const char kAppKey[] = "Software\\Brannwick\\Kestrelux";
const char kSettingsKey[] = "Software\\Brannwick\\Kestrelux\\Settings";
const char kOptionsKey[] = "Software\\Brannwick\\Kestrelux\\Kestrelux Options";
// Long enough for an import or export of a fixture disc under Wine; a wait
// that runs out is a failure, never a pass.
const DWORD kPatienceMs = 120000;

const UINT ID_IMPORT_DVD = 32771;
const UINT ID_EXPORT_DVD = 32772;
const UINT ID_MERGE_DVDS = 32782;
const UINT ID_SKIP_BLANK_FRAMES = 32799;
const UINT ID_APP_OPTIONS = 32777;
const UINT ID_LAYOUT_RESET = 32827;
const UINT ID_FILE_SAVE = 0xE103;
const UINT ID_APP_ABOUT = 0xE140;
const UINT ID_APP_EXIT = 0xE141;
const UINT ID_EDIT_UNDO = 0xE12B;
// The disc tree list and the block strip of a project window.
const int kDiscTreeId = 1098;
const int kBlockStripId = 1068;
// The cell preview's position slider and two of its transport buttons.
const int kPreviewSliderId = 1198;
const int kPreviewGotoEndId = 1226;
const int kPreviewFastForwardId = 1228;
// The audio and sub-picture track lists of a title set's panes.
const int kAudioTrackListId = 1378;
const int kSubpictureTrackListId = 1388;
// The video information list of a title set's Video pane.
const int kVideoInfoListId = 1498;
// View > Log.
const UINT ID_VIEW_LOG = 117;
const UINT ID_FILE_MRU_FILE1 = 0xE110;
// The file name boxes of the system's file dialogs (explorer and old style).
const int kFileNameCombo = 0x47C;
const int kFileNameEdit = 0x480;

int g_failures = 0;

bool Check(bool bOk, const std::string& what)
{
    std::printf("%s: %s\n", bOk ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!bOk)
        ++g_failures;
    return bOk;
}

// ---- registry ----

void SetSetting(const char* key, const char* name, const std::string& text)
{
    HKEY h;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    RegCloseKey(h);
}

void SetSetting(const char* key, const char* name, DWORD value)
{
    HKEY h;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(h);
}

// -1 when the value is missing.
long long GetSettingInt(const char* key, const char* name)
{
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS)
        return -1;
    return value;
}

std::string GetRegText(HKEY root, const char* key, const char* name)
{
    char text[1024] = "";
    DWORD size = sizeof(text);
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::string();
    return text;
}

// ---- files ----

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// ---- the program ----

class Program
{
public:
    Program(const std::string& exe, const std::string& workFolder) : m_exe(exe), m_work(workFolder) {}
    ~Program() { End(); }

    // Starts the program, on the path when one is given, and waits until its
    // main window shows or, before it, a message box of the path's opening.
    bool Start(const std::string& argument) { return Launch(argument) && WaitMainWindow(); }

    // Starts the program on a path that opens as the project with the title:
    // false unless the main window shows with that project in it, and only
    // then.
    bool StartOn(const std::string& path, const std::string& title)
    {
        bool bOpened = false;
        return Launch(path) && WaitMainWindow(title, &bOpened) && bOpened;
    }

    // Starts the program and returns at once, so that what it does first is
    // seen.
    bool Launch(const std::string& argument)
    {
        std::string commandLine = "\"" + m_exe + "\"";
        if (!argument.empty())
            commandLine += " \"" + argument + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, m_work.c_str(), &si,
                              &m_pi) != FALSE;
    }

    // Waits until the main window shows or a message box comes; with
    // pbOpened, notes whether the window showed only once the path the
    // program was started on had been opened: no progress window of the
    // opening left, the project window (with the title) in it. An import
    // shows the window minimised while it reads and gives it its placement
    // back just before its progress window goes; neither is the window
    // showing yet.
    bool WaitMainWindow(const std::string& title = std::string(), bool* pbOpened = nullptr)
    {
        return WaitUntil(
            [&]
            {
                HWND hMain = MainWindow();
                if (hMain == nullptr || IsIconic(hMain) || ProgressWindow("Importing DVD ... "))
                    return MessageBoxWindow() != nullptr;
                if (pbOpened)
                    *pbOpened = !ProgressWindow("Reading project ... ") && HasProjectWindow(title);
                return true;
            });
    }

    // Waits on the program's handle in steps, so that its exit ends the wait
    // at once; false when the condition did not come true in time.
    // A wait that fails says what the program was doing, so that a failure
    // seen once on a busy machine can be told apart from a slow one.
    bool WaitUntil(const std::function<bool()>& condition)
    {
        const DWORD start = GetTickCount();
        while (!condition())
        {
            if (GetTickCount() - start > kPatienceMs ||
                (m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 20) == WAIT_OBJECT_0 && !condition()))
            {
                std::printf("  (after %lu ms: %s)\n", GetTickCount() - start, State().c_str());
                std::fflush(stdout);
                return false;
            }
        }
        return true;
    }

    // Whether the program ended, with its exit code, or the titles of its
    // top-level windows, hidden ones in brackets.
    std::string State() const
    {
        DWORD code = 0;
        if (HasExited())
            return m_pi.hProcess && GetExitCodeProcess(m_pi.hProcess, &code)
                       ? "the program ended with exit code " + std::to_string(code)
                       : std::string("no program");
        std::string windows = "windows:";
        for (HWND h : TopWindows(true))
            windows += IsWindowVisible(h) ? " \"" + Title(h) + "\"" : " [\"" + Title(h) + "\"]";
        return windows + "; " + InputState();
    }

    // Where keys and clicks would go now: the window in front, and the
    // program's active, focus and capture windows; a wait for what input
    // should have done then tells lost input from input the program ignored.
    std::string InputState() const
    {
        auto name = [](HWND h)
        {
            if (h == nullptr)
                return std::string("none");
            char cls[64] = {};
            GetClassNameA(h, cls, sizeof cls);
            return std::string(cls) + " \"" + Title(h) + "\" id " + std::to_string(GetDlgCtrlID(h));
        };
        const HWND hFront = GetForegroundWindow();
        DWORD pid = 0;
        if (hFront)
            GetWindowThreadProcessId(hFront, &pid);
        std::string state = "in front: " + name(hFront) + (pid == m_pi.dwProcessId ? "" : " (not the program's)");
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        const HWND hMain = MainWindow();
        if (hMain && GetGUIThreadInfo(GetWindowThreadProcessId(hMain, nullptr), &info))
        {
            char flags[16];
            std::snprintf(flags, sizeof flags, "%lx", static_cast<unsigned long>(info.flags));
            state += "; the program's active: " + name(info.hwndActive) + ", focus: " + name(info.hwndFocus) +
                     ", capture: " + name(info.hwndCapture) + ", flags 0x" + flags;
        }
        return state;
    }

    bool HasExited() const { return !m_pi.hProcess || WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }
    HANDLE Process() const { return m_pi.hProcess; }

    // The program's visible top-level windows (with bHidden, all of them).
    std::vector<HWND> TopWindows(bool bHidden = false) const
    {
        struct Search
        {
            DWORD pid;
            bool bHidden;
            std::vector<HWND> found;
        } search{m_pi.dwProcessId, bHidden, {}};
        EnumWindows(
            [](HWND h, LPARAM l) -> BOOL
            {
                auto* s = reinterpret_cast<Search*>(l);
                DWORD pid = 0;
                GetWindowThreadProcessId(h, &pid);
                if (pid == s->pid && (s->bHidden || IsWindowVisible(h)))
                    s->found.push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    HWND MainWindow() const
    {
        for (HWND h : TopWindows())
            if (Title(h).rfind("Kestrelux", 0) == 0 && GetParent(h) == nullptr && !IsDialog(h))
                return h;
        return nullptr;
    }

    // A dialog or message box of the program with this title.
    HWND Dialog(const char* title) const
    {
        for (HWND h : TopWindows())
            if (IsDialog(h) && Title(h) == title)
                return h;
        return nullptr;
    }

    // The progress window of a long operation (its caption, then the
    // percentage); it stays hidden until the first position arrives.
    HWND ProgressWindow(const char* caption) const
    {
        for (HWND h : TopWindows(true))
            if (Title(h).rfind(caption, 0) == 0)
                return h;
        return nullptr;
    }

    // Any message box of the program: its text, or empty.
    HWND MessageBoxWindow(std::string* text = nullptr) const
    {
        for (HWND h : TopWindows())
        {
            if (!IsDialog(h) || !GetDlgItem(h, 0xFFFF))
                continue;
            if (text)
            {
                char buffer[1024] = "";
                GetDlgItemTextA(h, 0xFFFF, buffer, sizeof(buffer));
                *text = buffer;
            }
            return h;
        }
        return nullptr;
    }

    // Waits for a message box, checks its text and answers it.
    void AnswerMessageBox(const std::string& expected, int answer)
    {
        std::string text;
        const bool bShown = WaitUntil([&] { return MessageBoxWindow(&text) != nullptr; });
        Check(bShown && text == expected, "message box \"" + expected + "\" (shown: \"" + text + "\")");
        if (HWND h = MessageBoxWindow())
            PostMessageA(h, WM_COMMAND, answer, 0);
        WaitUntil([&] { return MessageBoxWindow() == nullptr; });
    }

    // Waits for message boxes and answers each with IDOK until one with the
    // text comes, which is answered too; false when it never came.
    bool AnswerMessageBoxesUntil(const std::string& last)
    {
        std::string text;
        while (WaitUntil([&] { return MessageBoxWindow(&text) != nullptr; }))
        {
            std::printf("message box: %s\n", text.c_str());
            HWND h = MessageBoxWindow();
            PostMessageA(h, WM_COMMAND, IDOK, 0);
            WaitUntil([&] { return !IsWindow(h); });
            if (text == last)
                return true;
        }
        return false;
    }

    // The system's open or save dialog, found by its file name box.
    HWND FileDialog() const
    {
        for (HWND h : TopWindows())
            if (IsDialog(h) && (GetDlgItem(h, kFileNameCombo) || GetDlgItem(h, kFileNameEdit)))
                return h;
        return nullptr;
    }

    // Types the full path into the file dialog and presses its OK.
    bool AnswerFileDialog(const std::string& path)
    {
        HWND hDialog = nullptr;
        if (!WaitUntil([&] { return (hDialog = FileDialog()) != nullptr; }))
            return false;
        for (int nID : {kFileNameCombo, kFileNameEdit})
            if (HWND hBox = GetDlgItem(hDialog, nID))
                SendMessageA(hBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(hDialog, IDOK)));
        return WaitUntil([&] { return !IsWindow(hDialog); });
    }

    // The project windows' captions.
    std::vector<std::string> ProjectWindows() const
    {
        std::vector<std::string> titles;
        HWND hClient = FindWindowExA(MainWindow(), nullptr, "MDIClient", nullptr);
        for (HWND h = hClient ? GetWindow(hClient, GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT))
            titles.push_back(Title(h));
        return titles;
    }

    bool HasProjectWindow(const std::string& title) const
    {
        for (const std::string& t : ProjectWindows())
            if (t == title)
                return true;
        return false;
    }

    // The log pane's rich edit control, or null.
    HWND LogWindow() const
    {
        HWND hLog = nullptr;
        EnumChildWindows(
            MainWindow(),
            [](HWND h, LPARAM l) -> BOOL
            {
                char cls[64] = "";
                GetClassNameA(h, cls, sizeof(cls));
                if (_strnicmp(cls, "RichEdit", 8) == 0)
                {
                    *reinterpret_cast<HWND*>(l) = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&hLog));
        return hLog;
    }

    std::string LogText() const
    {
        const HWND hLog = LogWindow();
        if (!hLog)
            return std::string();
        const LRESULT n = SendMessageA(hLog, WM_GETTEXTLENGTH, 0, 0);
        std::string text(size_t(n) + 1, '\0');
        SendMessageA(hLog, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(strlen(text.c_str()));
        return text;
    }

    void Command(UINT nID) { PostMessageA(MainWindow(), WM_COMMAND, nID, 0); }

    // The visible child window of the main window with the control id.
    HWND Child(int nID) const
    {
        struct Search
        {
            int nID;
            HWND found;
        } search{nID, nullptr};
        EnumChildWindows(
            MainWindow(),
            [](HWND h, LPARAM l) -> BOOL
            {
                auto* s = reinterpret_cast<Search*>(l);
                if (GetDlgCtrlID(h) == s->nID && IsWindowVisible(h))
                {
                    s->found = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // Answers the folder picker with "Select": it opens at the folder the
    // seeded registry names.
    bool SelectFolder(const char* title)
    {
        HWND hPicker = nullptr;
        if (!WaitUntil([&] { return (hPicker = Dialog(title)) != nullptr; }))
            return false;
        PostMessageA(hPicker, WM_COMMAND, IDOK, 0);
        return WaitUntil([&] { return Dialog(title) == nullptr; });
    }

    // Waits for a long operation's progress window to come and go; it comes
    // at the operation's start and goes at its end. A message box on the way
    // ends the wait: its text is printed and the wait fails.
    bool WaitOperation(const char* caption)
    {
        std::string text;
        bool bDone = WaitUntil([&] { return MessageBoxWindow(&text) || ProgressWindow(caption) != nullptr; });
        bDone = bDone && WaitUntil(
                             [&]
                             {
                                 HWND hMain = MainWindow();
                                 return MessageBoxWindow(&text) ||
                                        (ProgressWindow(caption) == nullptr && hMain && !IsIconic(hMain));
                             });
        if (!text.empty())
            std::printf("message box: %s\n", text.c_str());
        return bDone && text.empty();
    }

    // Waits for an import into a new project window to end.
    bool WaitImport(const std::string& title) { return WaitOperation("Importing DVD ... ") && HasProjectWindow(title); }

    void Screenshot(HWND hWnd, const std::string& name)
    {
        kxgui::Activate(hWnd);
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::string path = kxgui::SaveArtifact(kxgui::CaptureScreen(hWnd, false), name);
        Check(!path.empty(), "screenshot " + name);
    }

    // Waits until a long operation is over and the project window with the
    // title shows; a message box on the way ends the wait.
    bool WaitProject(const char* caption, const std::string& title)
    {
        return WaitUntil(
                   [&]
                   {
                       HWND hMain = MainWindow();
                       return MessageBoxWindow() ||
                              (!ProgressWindow(caption) && hMain && !IsIconic(hMain) && HasProjectWindow(title));
                   }) &&
               !MessageBoxWindow();
    }

    // Closes the main window, which asks the question; the answer is given.
    void CloseAnswering(const std::string& question, int answer)
    {
        PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
        AnswerMessageBox(question, answer);
        Check(WaitUntil([&] { return HasExited(); }), "the program ends after the question");
        End();
    }

    // Closes the main window; the program must end without asking.
    void Close()
    {
        PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
        std::string text;
        const bool bExited = WaitUntil([&] { return HasExited() || MessageBoxWindow(&text) != nullptr; });
        Check(bExited && HasExited(),
              "the program ends without a question" + (text.empty() ? "" : " (asked \"" + text + "\")"));
        if (!HasExited())
            End();
    }

    // Ends the program started here, whatever it is doing.
    void End()
    {
        if (!m_pi.hProcess)
            return;
        if (WaitForSingleObject(m_pi.hProcess, 0) != WAIT_OBJECT_0)
        {
            TerminateProcess(m_pi.hProcess, 3);
            WaitForSingleObject(m_pi.hProcess, kPatienceMs);
        }
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
        m_pi = {};
    }

    static std::string Title(HWND h)
    {
        char text[512] = "";
        GetWindowTextA(h, text, sizeof(text));
        return text;
    }
    static bool IsDialog(HWND h)
    {
        char cls[64] = "";
        GetClassNameA(h, cls, sizeof(cls));
        return std::strcmp(cls, "#32770") == 0;
    }

private:
    std::string m_exe;
    std::string m_work;
    PROCESS_INFORMATION m_pi = {};
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void ResetRegistry(const std::string& exportFolder, const std::string& importFolder)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kAppKey);
    if (!exportFolder.empty())
        SetSetting(kSettingsKey, "MF_ED", exportFolder);
    if (!importFolder.empty())
        SetSetting(kSettingsKey, "MF_ID", importFolder);
}

// Imports the disc the program was started on, then exports the project.
bool ExportActive(Program& program, const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    program.Command(ID_EXPORT_DVD);
    if (!program.SelectFolder("Select directory for DVD export"))
        return false;
    return program.WaitOperation("Exporting DVD ... ");
}

// ---- scenarios ----

void Startup(Program& program, const std::string& work)
{
    ResetRegistry("", "");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".kxp");
    DeleteFileA((work + "\\kestrelux.log").c_str());
    Check(program.Start(""), "the program starts");
    Check(GetSettingInt(kSettingsKey, "MF_RVER") == 3, "MF_RVER is 3");
    Check(GetSettingInt(kSettingsKey, "CF_RVER") == 2, "CF_RVER is 2");
    Check(program.ProjectWindows().empty(), "no project at start");
    Check(FileSize(work + "\\kestrelux.log") == 0, "an empty kestrelux.log");
    Check(GetRegText(HKEY_CLASSES_ROOT, ".kxp", nullptr) == "Kestrelux.Document", ".kxp is Kestrelux.Document");
    program.Command(ID_SKIP_BLANK_FRAMES);
    Check(program.WaitUntil([] { return GetSettingInt(kOptionsKey, "SB") == 0; }), "32799 turns SB off");
    program.Command(ID_SKIP_BLANK_FRAMES);
    Check(program.WaitUntil([] { return GetSettingInt(kOptionsKey, "SB") == 1; }), "32799 turns SB on again");
    program.Screenshot(program.MainWindow(), "app_startup.png");
    program.Close();
    Check(GetSettingInt(kSettingsKey, "MF_MX") >= 0, "the placement is stored at close");
}

// The import of the path the program is started with, and its export.
void ImportExport(Program& program, const std::string& work, const std::string& path, bool bViaParent)
{
    const std::string out = work + "\\export";
    ResetRegistry(out, "");
    Check(program.StartOn(path, "project1"), "the program shows its window once " + path + " is imported as project1");
    const std::string log = program.LogText();
    Check(Contains(log, "Importing DVD..."), "the log shows the import heading");
    Check(Contains(log, "Attempt import from VIDEO_TS subdirectory...") == bViaParent,
          bViaParent ? "the import retries in VIDEO_TS" : "the import needs no retry");
    Check(ExportActive(program, out), "the export runs");
    Check(FileExists(out + "\\VIDEO_TS.IFO") && FileExists(out + "\\VIDEO_TS.BUP"), "the export wrote the VMG");
    Check(Contains(program.LogText(), "Export dvd("), "the log shows the export heading");
    program.Screenshot(program.MainWindow(), bViaParent ? "app_import_parent.png" : "app_import.png");
    program.Close();
}

// The export refuses the source folder as it is named and through a link
// to it (WORK\\link, which the calling script makes), before it asks to
// remove any file; the script then finds every source file as it was.
void ExportToSource(Program& program, const std::string& work, const std::string& source)
{
    for (const std::string& folder : {source, work + "\\link"})
    {
        ResetRegistry(folder, "");
        Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1");
        program.Command(ID_EXPORT_DVD);
        Check(program.SelectFolder("Select directory for DVD export"), "the export folder " + folder + " is chosen");
        program.AnswerMessageBox("Can't export disk to source directory.", IDOK);
        Check(FileExists(source + "\\VIDEO_TS.IFO"), "the source files are still there");
        program.Close();
        program.End();
    }
}

void Merge(Program& program, const std::string& work, const std::string& source)
{
    const std::string out = work + "\\merged";
    ResetRegistry(out, source);
    Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1");

    // one project: nothing to merge
    program.Command(ID_MERGE_DVDS);
    HWND hDialog = nullptr;
    Check(program.WaitUntil([&] { return (hDialog = program.Dialog("Select projects for merger")) != nullptr; }),
          "the merge dialog opens");
    char status[1024] = "";
    GetDlgItemTextA(hDialog, 1015, status, sizeof(status));
    Check(std::string(status) == "Select two disks for merger.\r\n", "one project: \"Select two disks for merger.\"");
    Check(!IsWindowEnabled(GetDlgItem(hDialog, IDOK)), "one project: Merge is disabled");
    PostMessageA(hDialog, WM_COMMAND, IDCANCEL, 0);
    program.WaitUntil([&] { return program.Dialog("Select projects for merger") == nullptr; });

    program.Command(ID_IMPORT_DVD);
    Check(program.SelectFolder("Select directory for DVD import"), "the second import folder is chosen");
    Check(program.WaitImport("project2"), "project2 is imported");

    program.Command(ID_MERGE_DVDS);
    Check(program.WaitUntil([&] { return (hDialog = program.Dialog("Select projects for merger")) != nullptr; }),
          "the merge dialog opens again");
    GetDlgItemTextA(hDialog, 1015, status, sizeof(status));
    Check(IsWindowEnabled(GetDlgItem(hDialog, IDOK)), "two projects: Merge is enabled");
    // the same project in both lists is a pair the model merges with itself
    SendMessageA(GetDlgItem(hDialog, 1014), CB_SETCURSEL, 0, 0);
    SendMessageA(hDialog, WM_COMMAND, MAKEWPARAM(1014, CBN_SELCHANGE), LPARAM(GetDlgItem(hDialog, 1014)));
    GetDlgItemTextA(hDialog, 1015, status, sizeof(status));
    Check(std::string(status).find("Select two disks") == std::string::npos &&
              IsWindowEnabled(GetDlgItem(hDialog, IDOK)),
          "one project in both lists: Merge is enabled");
    SendMessageA(GetDlgItem(hDialog, 1014), CB_SETCURSEL, 1, 0);
    SendMessageA(hDialog, WM_COMMAND, MAKEWPARAM(1014, CBN_SELCHANGE), LPARAM(GetDlgItem(hDialog, 1014)));
    Check(IsWindowEnabled(GetDlgItem(hDialog, IDOK)), "two projects again: Merge is enabled");
    program.Screenshot(hDialog, "app_merge_dialog.png");
    PostMessageA(hDialog, WM_COMMAND, IDOK, 0);
    Check(program.WaitUntil([&] { return program.HasProjectWindow("project3"); }), "the merged project3 opens");
    Check(ExportActive(program, out), "the merged project exports");
    // File > Exit: the merged project was never saved, and only it asks.
    program.Command(ID_APP_EXIT);
    program.AnswerMessageBox("Save changes to project3?", IDNO);
    Check(program.WaitUntil([&] { return program.HasExited(); }), "the program ends after the question");
    program.End();
}

// The pixels the screen shows of the window's client area. A device context
// of another process's child window may not read what the screen shows.
std::vector<uint32_t> ScreenPixels(HWND hWnd)
{
    RECT rc = {};
    GetClientRect(hWnd, &rc);
    MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0)
        return {};
    kxgui::DibCanvas canvas(width, height);
    HDC hScreen = GetDC(nullptr);
    BitBlt(canvas.Dc(), 0, 0, width, height, hScreen, rc.left, rc.top, SRCCOPY);
    ReleaseDC(nullptr, hScreen);
    return canvas.Pixels().pixels;
}

// Maximises the main window and waits, bounded, until it is.
void MaximiseMainWindow(Program& program)
{
    PostMessageA(program.MainWindow(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    program.WaitUntil([&] { return IsZoomed(program.MainWindow()) != FALSE; });
}

// Comes back once the thread of the window in front has pumped its messages
// twice, and so has also taken the focus events the display server sent it.
void Settle()
{
    const HWND hFront = GetForegroundWindow();
    for (int i = 0; i < 2 && hFront != nullptr; ++i)
        SendMessageTimeoutA(hFront, WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr);
}

// Polls the condition for a few seconds: the waits for what one input
// changes on the screen.
bool WaitBriefly(const std::function<bool()>& condition, DWORD limitMs = 5000)
{
    for (const DWORD start = GetTickCount(); !condition(); Sleep(20))
        if (GetTickCount() - start > limitMs)
            return false;
    return true;
}

// Clicks the disc's row in the disc tree, the first under the header, and
// answers the tree once the click has given it the focus, or null.
HWND ClickDiscRow(Program& program)
{
    const HWND hTree = program.Child(kDiscTreeId);
    if (hTree == nullptr)
        return nullptr;
    RECT header = {};
    if (HWND hHeader = GetWindow(hTree, GW_CHILD))
        GetClientRect(hHeader, &header);
    // Keys go to the focus of the window in front when they come: only once
    // the click has brought the program's window to the front and given the
    // tree the focus.
    const DWORD thread = GetWindowThreadProcessId(hTree, nullptr);
    const auto focused = [&]
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetForegroundWindow() == GetAncestor(hTree, GA_ROOT) && GetGUIThreadInfo(thread, &info) &&
               (info.hwndFocus == hTree || IsChild(hTree, info.hwndFocus));
    };
    // on a busy machine a click that came while the program was still
    // laying out its panes is given again
    for (int nTry = 0; nTry < 3 && !focused(); ++nTry)
    {
        kxgui::Click(hTree, POINT{60, header.bottom + 8});
        WaitBriefly(focused, 15000);
    }
    if (!program.WaitUntil(focused))
        return nullptr;
    Settle();
    return hTree;
}

// Selects the first title set in the disc tree with real input (a click on
// the disc's row, the first under the header, gives the tree the focus; the
// keys then go down to the title set) and answers its block strip, or null.
HWND ShowFirstTitleSet(Program& program)
{
    const HWND hTree = ClickDiscRow(program);
    if (hTree == nullptr)
        return nullptr;
    kxgui::InputScript().Key(VK_DOWN).Key(VK_DOWN).Send();
    HWND hStrip = nullptr;
    program.WaitUntil([&] { return (hStrip = program.Child(kBlockStripId)) != nullptr; });
    return hStrip;
}

// A window is still once it has painted what the last input changed (a
// strip its thumbnails, a dialog its controls); answers its pixels then.
std::vector<uint32_t> WaitStill(Program& program, HWND hStrip)
{
    std::vector<uint32_t> before = ScreenPixels(hStrip);
    program.WaitUntil(
        [&]
        {
            Sleep(100);
            std::vector<uint32_t> now = ScreenPixels(hStrip);
            const bool bStill = now == before;
            before = std::move(now);
            return bStill;
        });
    return before;
}

// Whether a window or one of its children still has something to paint.
bool PaintPending(HWND hWnd)
{
    bool bPending = GetUpdateRect(hWnd, nullptr, FALSE) != FALSE;
    if (!bPending)
        EnumChildWindows(
            hWnd,
            [](HWND hChild, LPARAM lParam) -> BOOL
            {
                if (!IsWindowVisible(hChild) || !GetUpdateRect(hChild, nullptr, FALSE))
                    return TRUE;
                *reinterpret_cast<bool*>(lParam) = true;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&bPending));
    return bPending;
}

// With the keyboard and the mouse: the title set chosen in the disc tree,
// its first block hidden with Ctrl+H in the strip, the project exported
// (moved to "hidden" afterwards), the edit undone and the project exported
// again ("export"); closing then asks to save. The calling script decodes
// both exports.
void Edit(Program& program, const std::string& work, const std::string& source)
{
    const std::string out = work + "\\export";
    ResetRegistry(out, "");
    // the hidden block is exported, not bypassed
    SetSetting(kOptionsKey, "ABP", DWORD(0));
    Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1");
    // maximised, the content panes leave the cell view room to show
    MaximiseMainWindow(program);
    SetForegroundWindow(program.MainWindow());
    const HWND hStrip = ShowFirstTitleSet(program);
    Check(hStrip != nullptr, "the title set shows its block strip");
    if (hStrip == nullptr)
        return;
    const auto waitStill = [&] { return WaitStill(program, hStrip); };
    waitStill();
    kxgui::Click(hStrip, POINT{30, 30});
    const std::vector<uint32_t> selected = waitStill();
    kxgui::InputScript().KeyDown(VK_CONTROL).Key('H').KeyUp(VK_CONTROL).Send();
    Check(program.WaitUntil([&] { return ScreenPixels(hStrip) != selected; }), "the strip shows the edit");
    waitStill();
    program.Screenshot(program.MainWindow(), "app_edit_main.png");
    Check(ExportActive(program, out), "the edited project exports");
    Check(MoveFileA(out.c_str(), (work + "\\hidden").c_str()) != FALSE, "the first export is kept");

    // the export of the edited disc made a revision of its own: the first
    // undo goes back to the edit, the second before it
    program.Command(ID_EDIT_UNDO);
    program.Command(ID_EDIT_UNDO);
    Check(ExportActive(program, out), "the project exports after the undo");
    program.CloseAnswering("Save changes to project1?", IDNO);
}

// Saved, reopened from the recent-file list, truncated and with its source
// moved, the project exports as the import did (export1, export2, export3;
// the calling script compares them).
void Projects(Program& program, const std::string& work, const std::string& source)
{
    const std::string project = work + "\\a.kxp";
    ResetRegistry(work + "\\export1", "");
    Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1");
    Check(ExportActive(program, work + "\\export1"), "the import exports");
    program.Command(ID_FILE_SAVE);
    Check(program.AnswerFileDialog(project), "the project is saved as a.kxp");
    Check(program.WaitProject("Saving project ... ", "a.kxp") && FileExists(project),
          "the project window shows the saved project's name");
    program.Close();

    SetSetting(kSettingsKey, "MF_ED", work + "\\export2");
    Check(program.Start(""), "the program starts without a project");
    program.Command(ID_FILE_MRU_FILE1);
    Check(program.WaitProject("Reading project ... ", "a.kxp"), "the recent-file list reopens a.kxp");
    Check(ExportActive(program, work + "\\export2"), "the reopened project exports");
    program.Close();

    const std::string truncated = work + "\\cut.kxp";
    const long long nSize = FileSize(project);
    Check(nSize > 0 && CopyFileA(project.c_str(), truncated.c_str(), FALSE), "a copy of the project is made");
    HANDLE hFile = CreateFileA(truncated.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFilePointer(hFile, LONG(nSize / 2), nullptr, FILE_BEGIN);
    SetEndOfFile(hFile);
    CloseHandle(hFile);
    Check(program.Start(truncated), "the program starts on the truncated copy");
    Check(program.AnswerMessageBoxesUntil("Error loading project"), "a truncated project: \"Error loading project\"");
    Check(program.WaitUntil([&] { return program.MainWindow() != nullptr; }) && program.ProjectWindows().empty(),
          "a truncated project opens no window");
    program.Close();

    const std::string folder = source.substr(0, source.find_last_of('\\'));
    const std::string moved = folder + "-moved";
    Check(MoveFileA(folder.c_str(), moved.c_str()) != FALSE, "the source folder is moved");
    SetSetting(kSettingsKey, "MF_ED", work + "\\export3");
    Check(program.Start(project), "the program starts on the project");
    std::string text;
    Check(program.WaitUntil([&] { return program.MessageBoxWindow(&text) != nullptr; }), "a question comes");
    Check(program.MainWindow() == nullptr, "the main window is not shown while the project opens");
    const std::string prefix = "File ", suffix = " is not found. Would you like to browse for its new location?";
    const bool bAsked = text.rfind(prefix, 0) == 0 && text.size() > prefix.size() + suffix.size() &&
                        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    Check(bAsked, "the moved source is asked about (\"" + text + "\")");
    if (bAsked)
    {
        const std::string missing = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
        program.AnswerMessageBox(text, IDYES);
        Check(program.AnswerFileDialog(moved + "\\VIDEO_TS" + missing.substr(missing.find_last_of('\\'))),
              "the moved file is chosen");
        bool bOpened = false;
        Check(program.WaitMainWindow("a.kxp", &bOpened) && bOpened,
              "the main window shows once the project has opened from the moved source");
        Check(ExportActive(program, work + "\\export3"), "the project with its moved source exports");
    }
    program.Close();
    MoveFileA(moved.c_str(), folder.c_str());
}

// A project the engine stored after an edit: its export adds the "export"
// revision, so closing asks to save.
void Stored(Program& program, const std::string& work)
{
    const std::string project = work + "\\edited.kxp";
    ResetRegistry(work + "\\export", "");
    Check(program.StartOn(project, "edited.kxp"), "the program shows its window once edited.kxp is open");
    Check(ExportActive(program, work + "\\export"), "the edited project exports");
    program.CloseAnswering("Save changes to " + project + "?", IDNO);
}

// ---- the shell's DDE ----

// How many processes of this program file run.
int CountProcesses(const char* exeName)
{
    int nCount = 0;
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return -1;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = Process32First(hSnapshot, &entry); bMore; bMore = Process32Next(hSnapshot, &entry))
    {
        const char* pName = std::strrchr(entry.szExeFile, '\\');
        if (_stricmp(pName ? pName + 1 : entry.szExeFile, exeName) == 0)
            ++nCount;
    }
    CloseHandle(hSnapshot);
    return nCount;
}

HDDEDATA CALLBACK DdeClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return nullptr;
}

// A DDE client as the shell is one: a conversation with Kestrelux on the
// topic "System" and its execute commands.
class ShellDdeClient
{
public:
    ShellDdeClient()
    {
        if (DdeInitializeA(&m_idInst, DdeClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
            return;
        m_hszService = DdeCreateStringHandleA(m_idInst, "Kestrelux", CP_WINANSI);
        m_hszTopic = DdeCreateStringHandleA(m_idInst, "System", CP_WINANSI);
        m_hConv = DdeConnect(m_idInst, m_hszService, m_hszTopic, nullptr);
    }
    ~ShellDdeClient()
    {
        if (m_hConv)
            DdeDisconnect(m_hConv);
        if (m_hszService)
            DdeFreeStringHandle(m_idInst, m_hszService);
        if (m_hszTopic)
            DdeFreeStringHandle(m_idInst, m_hszTopic);
        if (m_idInst)
            DdeUninitialize(m_idInst);
    }
    bool Connected() const { return m_hConv != nullptr; }
    // Whether the server acknowledged the command once it had run it.
    bool Execute(const std::string& command)
    {
        if (!m_hConv)
            return false;
        DWORD dwResult = 0;
        std::vector<char> text(command.begin(), command.end());
        text.push_back('\0');
        return DdeClientTransaction(reinterpret_cast<LPBYTE>(text.data()), DWORD(text.size()), m_hConv, nullptr,
                                    CF_TEXT, XTYP_EXECUTE, kPatienceMs, &dwResult) != nullptr;
    }

private:
    DWORD m_idInst = 0;
    HSZ m_hszService = nullptr;
    HSZ m_hszTopic = nullptr;
    HCONV m_hConv = nullptr;
};

// Removes the file type's registration wherever a program may have left it.
void DeleteShellRegistration()
{
    for (const char* key : {"Kestrelux.Document", ".kxp"})
    {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + key).c_str());
    }
}

// A project and a DVD folder opened from the shell while the program runs
// come to the running program over DDE; no second program starts. The
// program registers the type where the shell reads it, so that the shell's
// own open of a saved project (a double click, "start") finds it.
void ShellOpen(Program& program, const std::string& work, const std::string& source)
{
    const std::string project = work + "\\edited.kxp";
    ResetRegistry("", "");
    DeleteShellRegistration();
    Check(program.Start(""), "the program starts without a project");
    Check(GetRegText(HKEY_CLASSES_ROOT, ".kxp", nullptr) == "Kestrelux.Document",
          "the shell's classes root says .kxp is Kestrelux.Document");
    Check(GetRegText(HKEY_CLASSES_ROOT, "Kestrelux.Document\\shell\\open\\ddeexec", nullptr) == "[open(\"%1\")]",
          "the open verb hands its file over DDE: [open(\"%1\")]");
    {
        // as "start edited.kxp" and a double click in the file manager open it
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = "open";
        info.lpFile = project.c_str();
        info.nShow = SW_SHOWNORMAL;
        const BOOL bOpened = ShellExecuteExA(&info);
        Check(bOpened != FALSE,
              "the shell opens edited.kxp (error " + std::to_string(bOpened ? 0 : GetLastError()) + ")");
        Check(info.hProcess == nullptr, "the shell started no program for it");
        if (info.hProcess != nullptr)
        {
            TerminateProcess(info.hProcess, 3);
            CloseHandle(info.hProcess);
        }
        Check(program.WaitProject("Reading project ... ", "edited.kxp"), "the running program shows edited.kxp");
        Check(CountProcesses("Kestrelux.exe") == 1, "no second Kestrelux process runs after the shell's open");
    }
    {
        ShellDdeClient client;
        Check(client.Connected(), "a DDE client connects to Kestrelux on the topic System");
        Check(client.Execute("[open(\"" + source + "\")]"),
              "the running program acknowledges the open of a DVD folder");
        Check(program.WaitProject("Importing DVD ... ", "project1"),
              "the running program imports the DVD folder as project1");
        Check(!client.Execute("[print(\"" + project + "\")]"), "a command it does not know is not acknowledged");
    }
    Check(CountProcesses("Kestrelux.exe") == 1, "no second Kestrelux process runs");
    Check(program.ProjectWindows().size() == 2, "two project windows, one per open");
    program.Close();
    DeleteShellRegistration();
}

// The program with projects open and left alone, while the bench script
// measures what it costs: nothing here looks at it meanwhile (a look would
// cost the program and the Wine server too).
void Idle(Program& program, const std::string& work, const std::string& source, int nProjects, int nSeconds)
{
    ResetRegistry(work, "");
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    ShellDdeClient client;
    for (int i = 2; i <= nProjects; ++i)
    {
        const std::string title = "project" + std::to_string(i);
        if (!Check(client.Execute("[open(\"" + source + "\")]") && program.WaitProject("Importing DVD ... ", title),
                   "the running program imports the source again as " + title))
            return;
    }
    std::printf("idle\n");
    std::fflush(stdout);
    WaitForSingleObject(program.Process(), DWORD(nSeconds) * 1000);
    program.Close();
}

// ---- real input ----

// The program's visible top-level windows but for tool tips, which come
// and go with the mouse.
std::vector<HWND> WindowsButTips(const Program& program)
{
    std::vector<HWND> windows = program.TopWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](HWND h)
                                 {
                                     char cls[64] = "";
                                     GetClassNameA(h, cls, sizeof(cls));
                                     return _stricmp(cls, "tooltips_class32") == 0;
                                 }),
                  windows.end());
    return windows;
}

// A menu just opened takes keys only after its first timer step: waits a
// while for the menu to show over the windows there were, then a moment.
void WaitMenuOpen(Program& program, const std::vector<HWND>& shown)
{
    const DWORD start = GetTickCount();
    while (WindowsButTips(program).size() <= shown.size() && GetTickCount() - start < 3000)
        Sleep(20);
    Sleep(150);
}

// A letter typed into the menus opens another menu or, the last, closes
// them all. A busy program runs a menu's first step late and drops the
// keys that come before it, so a letter that did neither is typed again.
void MenuLetter(Program& program, char letter, bool bLast)
{
    const std::vector<HWND> shown = WindowsButTips(program);
    const auto taken = [&]
    {
        const std::vector<HWND> now = WindowsButTips(program);
        const std::vector<HWND>& before = bLast ? shown : now;
        const std::vector<HWND>& after = bLast ? now : shown;
        for (HWND h : before)
            if (std::find(after.begin(), after.end(), h) == after.end())
                return true;
        return false;
    };
    for (int nTry = 0; nTry < 3; ++nTry)
    {
        kxgui::InputScript().Key(WORD(letter)).Send();
        const DWORD start = GetTickCount();
        while (!taken() && GetTickCount() - start < 6000)
            Sleep(20);
        if (taken())
        {
            if (!bLast)
                WaitMenuOpen(program, shown);
            return;
        }
    }
}

// The menu bar's mnemonics: Alt, then the letters down the menus.
void Menu(Program& program, const char* letters)
{
    kxgui::Activate(program.MainWindow());
    kxgui::InputScript script;
    script.Key(VK_MENU);
    script.Send();
    Sleep(100);
    for (const char* p = letters; *p; ++p)
        MenuLetter(program, *p, p[1] == '\0');
}

// Clicks the main tool bar's button whose status-bar prompt is the text.
// The program cannot be asked where its buttons are, so the mouse rests
// along the bar until the status bar shows the prompt.
bool ClickToolButton(Program& program, const char* prompt)
{
    kxgui::Activate(program.MainWindow());
    const HWND hTools = program.Child(0xE800);  // the frame's tool bar
    const HWND hStatus = program.Child(0xE801); // and its status bar
    if (!hTools || !hStatus)
        return false;
    const auto statusText = [&]
    {
        char text[256] = "";
        DWORD_PTR nResult = 0;
        SendMessageTimeoutA(hStatus, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                            &nResult);
        return std::string(text);
    };
    const auto moveTo = [](HWND hWnd, POINT pt)
    {
        ClientToScreen(hWnd, &pt);
        kxgui::MoveMouseTo(pt);
    };
    // Waits a while for the status line to satisfy the condition.
    const auto waitStatus = [&](const std::function<bool(const std::string&)>& condition, DWORD ms)
    {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(30))
            if (condition(statusText()))
                return true;
        return false;
    };
    RECT rc, rcStatus;
    GetClientRect(hTools, &rc);
    GetClientRect(hStatus, &rcStatus);
    const POINT away = {rcStatus.right / 2, rcStatus.bottom / 2};
    const auto isPrompt = [&](const std::string& text) { return text == prompt; };
    // A busy program shows the prompt of a spot the mouse has already left,
    // even after the scan's end, or not at all when the mouse left it too
    // soon: the bar is scanned again, slower each time.
    int x = -1;
    for (const DWORD dwellMs : {60, 250, 1000})
    {
        for (int at = 2; at < rc.right && x < 0; at += 6)
        {
            moveTo(hTools, POINT{at, rc.bottom / 2});
            if (waitStatus(isPrompt, dwellMs))
                x = at;
        }
        if (x < 0 && waitStatus(isPrompt, 3000))
            x = rc.right - 1;
        if (x >= 0)
            break;
    }
    if (x < 0)
        return false;
    // Each spot back from there is tried from off the bar: the prompt that
    // shows then is the spot's own.
    for (int back = x; back >= 2; back -= 6)
    {
        moveTo(hStatus, away);
        if (!waitStatus([&](const std::string& text) { return !isPrompt(text); }, 3000))
            return false;
        const std::string idle = statusText();
        const POINT pt = {back, rc.bottom / 2};
        moveTo(hTools, pt);
        waitStatus([&](const std::string& text) { return text != idle; }, 2000);
        if (isPrompt(statusText()))
        {
            kxgui::Click(hTools, pt);
            // off the bar, so that no tip shows over what comes next
            moveTo(hStatus, away);
            return true;
        }
    }
    return false;
}

// The main window's auto-hide strip along its right edge.
HWND RightAutoHideStrip(Program& program)
{
    const HWND hMain = program.MainWindow();
    for (HWND h = GetWindow(hMain, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
    {
        char cls[64] = "";
        GetClassNameA(h, cls, sizeof(cls));
        if (strcmp(cls, "Quorbis-TabWindow") == 0 && GetDlgCtrlID(h) == 0xE81D && IsWindowVisible(h))
            return h;
    }
    return nullptr;
}

// Real input only: import from the tool bar, hide a block from the strip's
// context menu, undo it from the Edit menu and export, redo it from the tool
// bar and export; then through the menu bar's Alt and mnemonic keys save,
// close and reopen, export again (the calling script checks the exports),
// and the main window in each theme chosen through the View menu.
void RealInput(Program& program, const std::string& work, const std::string& source)
{
    const std::string project = work + "\\real.kxp";
    ResetRegistry(work + "\\export1", source);
    // menus open at once, so that the letters reach the open popup
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    // the hidden block is exported, not bypassed
    SetSetting(kOptionsKey, "ABP", DWORD(0));
    // each step needs the one before; the first failure ends the run
    auto step = [](bool bOk, const std::string& what)
    {
        Check(bOk, what);
        return bOk;
    };
    if (!step(program.Start(""), "the program starts without a project"))
        return;
    if (!step(ClickToolButton(program, "Imports a DVD folder as a new project"), "the tool bar's Import button") ||
        !step(program.SelectFolder("Select directory for DVD import"), "the import folder is chosen") ||
        !step(program.WaitImport("project1"), "project1 is imported"))
        return;

    // the first block hidden from the strip's context menu
    const HWND hStrip = ShowFirstTitleSet(program);
    if (!step(hStrip != nullptr, "the title set shows its block strip"))
        return;
    WaitStill(program, hStrip);
    kxgui::Click(hStrip, POINT{30, 30});
    const std::vector<uint32_t> shown = WaitStill(program, hStrip);
    const std::vector<HWND> before = WindowsButTips(program);
    kxgui::Click(hStrip, POINT{30, 30}, true);
    WaitMenuOpen(program, before);
    MenuLetter(program, 'H', true);
    // the menu over the strip would change its pixels too
    if (!step(program.WaitUntil([&] { return WindowsButTips(program) == before && ScreenPixels(hStrip) != shown; }),
              "the strip's context menu hides the block"))
        return;
    WaitStill(program, hStrip);

    // undone from the Edit menu and exported (kept as "undone"), redone from
    // the tool bar and exported ("export1": the project remembers its export
    // folder); the calling script decodes both
    Menu(program, "EU");
    WaitStill(program, hStrip);
    CreateDirectoryA((work + "\\export1").c_str(), nullptr);
    Menu(program, "FE");
    if (!step(program.SelectFolder("Select directory for DVD export"), "File > Export DVD opens the export folder") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the undone project exports") ||
        !step(MoveFileA((work + "\\export1").c_str(), (work + "\\undone").c_str()) != FALSE,
              "the undone project's export is kept"))
        return;
    const std::vector<uint32_t> undone = WaitStill(program, hStrip);
    if (!step(ClickToolButton(program, "Redoes the previously undone action"), "the tool bar's Redo button") ||
        !step(program.WaitUntil([&] { return ScreenPixels(hStrip) != undone; }), "the strip shows the redone hide"))
        return;
    WaitStill(program, hStrip);
    CreateDirectoryA((work + "\\export1").c_str(), nullptr);
    Menu(program, "FE");
    if (!step(program.SelectFolder("Select directory for DVD export"),
              "the redone project's export folder is chosen") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the redone project exports") ||
        !step((Menu(program, "FS"), program.AnswerFileDialog(project)), "File > Save project saves real.kxp") ||
        !step(program.WaitProject("Saving project ... ", "real.kxp") && FileExists(project),
              "the project window shows the saved project's name"))
        return;

    Menu(program, "FC");
    std::string text;
    if (!step(program.WaitUntil([&] { return program.ProjectWindows().empty() || program.MessageBoxWindow(&text); }) &&
                  text.empty(),
              "File > Close closes the saved project without a question"))
        return;
    Menu(program, "FO");
    if (!step(program.AnswerFileDialog(project), "File > Open project opens real.kxp") ||
        !step(program.WaitProject("Reading project ... ", "real.kxp"), "real.kxp opens again"))
        return;

    SetSetting(kSettingsKey, "MF_ED", work + "\\export2");
    CreateDirectoryA((work + "\\export2").c_str(), nullptr);
    Menu(program, "FE");
    if (!step(program.SelectFolder("Select directory for DVD export"), "the second export folder is chosen") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the reopened project exports"))
        return;

    const struct
    {
        const char* letters;
        const char* shot;
    } themes[] = {
        {"VT2", "app_real_office2000.png"},
        {"VTX", "app_real_officexp.png"},
        {"VT5", "app_real_studio2005.png"},
        {"VT3", "app_real_office2003.png"},
    };
    // a second project shows the projects bar
    if (!step(ClickToolButton(program, "Imports a DVD folder as a new project"), "the tool bar imports again") ||
        !step(program.SelectFolder("Select directory for DVD import"), "the second import folder is chosen") ||
        !step(program.WaitImport("project2"), "project2 is imported"))
        return;
    for (const auto& t : themes)
    {
        Menu(program, t.letters);
        // the history pane slides out from its tab, the first of the right
        // edge's auto-hide strip
        const HWND hStrip = RightAutoHideStrip(program);
        if (hStrip != nullptr)
        {
            RECT rc;
            GetClientRect(hStrip, &rc);
            kxgui::Click(hStrip, POINT{rc.right / 2, 30});
            Sleep(600); // the slide
        }
        Check(hStrip != nullptr, "the history pane's tab is on the right edge");
        program.Screenshot(program.MainWindow(), t.shot);
    }
    program.Close();
    Check(GetSettingInt(kSettingsKey, "MF_PM") == 3, "the last theme chosen, Office 2003, is remembered");
}

// ---- the content panes ----

// The screen around the program's windows, popups included.
void ScreenShot(const std::string& name)
{
    const std::string path = kxgui::SaveArtifact(kxgui::CaptureScreen(GetDesktopWindow(), false), name);
    Check(!path.empty(), "screenshot " + name);
}

// Right-clicks the client point and answers the popup menu that opens (its
// screenshot taken) with Escape.
void LookAtContextMenu(Program& program, HWND hWnd, POINT point, const std::string& shot)
{
    const std::vector<HWND> before = WindowsButTips(program);
    kxgui::Click(hWnd, point, true);
    WaitMenuOpen(program, before);
    Sleep(300);
    ScreenShot(shot);
    kxgui::InputScript().Key(VK_ESCAPE).Send();
    program.WaitUntil([&] { return WindowsButTips(program).size() <= before.size(); });
}

// A new user looks through what the project window shows of a disc: the
// title set's blocks and preview, the menus of the tree and of the preview,
// the Video Manager's menu cell, the original of a hidden block and the
// options, whose pages leave their tabs in sight; screenshots of each.
void Panes(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!program.StartOn(source, "project1"))
    {
        Check(false, "project1 is imported");
        return;
    }
    MaximiseMainWindow(program);
    SetForegroundWindow(program.MainWindow());
    const HWND hStrip = ShowFirstTitleSet(program);
    Check(hStrip != nullptr, "the title set shows its block strip");
    if (hStrip == nullptr)
        return;
    WaitStill(program, hStrip);
    // The cell preview below it paints the title set's first block too.
    if (const HWND hPreview = program.Child(1089))
        WaitStill(program, hPreview);
    ScreenShot("app_panes_title.png");
    kxgui::Click(hStrip, POINT{30, 30});
    WaitStill(program, hStrip);
    Sleep(500);
    ScreenShot("app_panes_title_selected.png");
    const HWND hPreview = program.Child(1089);
    Check(hPreview != nullptr, "the cell preview shows");
    if (hPreview != nullptr)
    {
        RECT rc;
        GetClientRect(hPreview, &rc);
        LookAtContextMenu(program, hPreview, POINT{rc.right / 2, rc.bottom / 3}, "app_panes_cell_menu.png");
    }
    LookAtContextMenu(program, hStrip, POINT{30, 30}, "app_panes_strip_menu.png");
    const HWND hTree = program.Child(kDiscTreeId);
    RECT header = {};
    if (HWND hHeader = GetWindow(hTree, GW_CHILD))
        GetClientRect(hHeader, &header);
    for (int nRow = 0; nRow < 3; ++nRow)
        LookAtContextMenu(program, hTree, POINT{60, header.bottom + 8 + nRow * 18},
                          "app_panes_tree_menu" + std::to_string(nRow) + ".png");
    // the Video Manager's menu domain
    kxgui::Click(hTree, POINT{60, header.bottom + 8 + 18});
    Sleep(1500);
    const HWND hStrip2 = program.Child(kBlockStripId);
    if (hStrip2 != nullptr)
        WaitStill(program, hStrip2);
    ScreenShot("app_panes_vmg.png");
    // a hidden block and its original
    kxgui::Click(hTree, POINT{60, header.bottom + 8 + 36});
    Sleep(1500);
    WaitStill(program, hStrip);
    kxgui::Click(hStrip, POINT{30, 30});
    WaitStill(program, hStrip);
    kxgui::InputScript().KeyDown(VK_CONTROL).Key('H').KeyUp(VK_CONTROL).Send();
    Sleep(1000);
    WaitStill(program, hStrip);
    ScreenShot("app_panes_hidden.png");
    if (HWND hPreview2 = program.Child(1089))
    {
        RECT rc;
        GetClientRect(hPreview2, &rc);
        const std::vector<HWND> before = WindowsButTips(program);
        kxgui::Click(hPreview2, POINT{rc.right / 2, rc.bottom / 3}, true);
        WaitMenuOpen(program, before);
        ScreenShot("app_panes_hidden_menu.png");
        MenuLetter(program, 'S', true);
        HWND hOriginal = nullptr;
        Check(program.WaitUntil(
                  [&]
                  {
                      for (HWND h : program.TopWindows())
                          if (Program::Title(h) == "Original Preview")
                              hOriginal = h;
                      return hOriginal != nullptr;
                  }),
              "Show original opens the original preview");
        Sleep(1500);
        ScreenShot("app_panes_original.png");
        if (hOriginal != nullptr)
            PostMessageA(hOriginal, WM_COMMAND, 1500, 0);
        Sleep(500);
    }
    program.Command(ID_APP_OPTIONS);
    HWND hSheet = nullptr;
    if (program.WaitUntil([&] { return (hSheet = program.Dialog("Kestrelux options")) != nullptr; }))
    {
        // each page lies below the tabs that switch to the other
        const HWND hTab = reinterpret_cast<HWND>(SendMessageA(hSheet, PSM_GETTABCONTROL, 0, 0));
        for (int nPage = 0; nPage < 2; ++nPage)
        {
            SendMessageA(hSheet, PSM_SETCURSEL, WPARAM(nPage), 0);
            // (the tab's item rectangle cannot be asked for from another
            // process: the page must lie inside the tab control, below its
            // row of tabs, which is higher than 10 pixels)
            RECT rcTab = {}, rcPage = {};
            GetWindowRect(hTab, &rcTab);
            GetWindowRect(reinterpret_cast<HWND>(SendMessageA(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0)), &rcPage);
            Check(rcPage.top > rcTab.top + 10 && rcPage.left > rcTab.left && rcPage.bottom < rcTab.bottom,
                  "options page " + std::to_string(nPage + 1) + " leaves its tabs in sight");
            // painted before it is taken, the page and its controls with it
            program.Screenshot(hSheet, "app_panes_options" + std::to_string(nPage + 1) + ".png");
        }
        PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
        program.WaitUntil([&] { return program.Dialog("Kestrelux options") == nullptr; });
    }
    ScreenShot("app_panes_end.png");
    program.CloseAnswering("Save changes to project1?", IDNO);
}

// ---- the further exports ----

// Sends the input until the condition comes true; a busy program may drop
// input that comes early. False when it never did.
bool SendUntil(Program& program, const std::function<void()>& send, const std::function<bool()>& done)
{
    for (int nTry = 0; nTry < 3; ++nTry)
    {
        send();
        for (const DWORD start = GetTickCount(); GetTickCount() - start < 8000; Sleep(50))
            if (done() || program.HasExited())
                return done();
    }
    return false;
}

// Selects the strip's first block with a click and hides it with Ctrl+H;
// false when the strip never showed the edit. Comes back once the strip has
// painted it.
bool HideFirstBlock(Program& program, HWND hStrip)
{
    WaitStill(program, hStrip);
    kxgui::Click(hStrip, POINT{30, 30});
    const std::vector<uint32_t> shown = WaitStill(program, hStrip);
    if (!SendUntil(
            program, [] { kxgui::InputScript().KeyDown(VK_CONTROL).Key('H').KeyUp(VK_CONTROL).Send(); },
            [&] { return ScreenPixels(hStrip) != shown; }))
        return false;
    WaitStill(program, hStrip);
    return true;
}

// Ctrl and Shift as they are held, with a key, through SendInput. A focus
// event the program takes after the modifiers went down makes the system
// read them from the display server, where they were never pressed, and lift
// them again: they are pressed again until they stay down.
void SendKeyWith(WORD key, bool bCtrl, bool bShift)
{
    std::vector<WORD> held;
    if (bCtrl)
        held.push_back(VK_CONTROL);
    if (bShift)
        held.push_back(VK_SHIFT);
    Settle();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        kxgui::InputScript down;
        bool bPressed = false;
        for (WORD vk : held)
            if (GetAsyncKeyState(vk) >= 0)
            {
                down.KeyDown(vk);
                bPressed = true;
            }
        if (!bPressed)
            break;
        if (attempt > 0)
            std::printf("  (the modifiers were lifted before the key: pressed again)\n");
        down.Send();
        Settle();
    }
    kxgui::InputScript script;
    script.Key(key);
    for (auto vk = held.rbegin(); vk != held.rend(); ++vk)
        script.KeyUp(*vk);
    script.Send();
}

// Ctrl (and Shift) with a key, to the main window once it is active.
void SendAccelerator(Program& program, WORD key, bool bShift = false)
{
    kxgui::Activate(program.MainWindow());
    if (!program.WaitUntil([&] { return GetForegroundWindow() == program.MainWindow(); }))
        std::printf("  (the main window did not come to the front for the keys)\n");
    SendKeyWith(key, true, bShift);
}

// The folder picker or the progress window of an export has come.
bool ExportStarted(Program& program, const char* picker)
{
    return (picker && program.Dialog(picker)) || program.ProgressWindow("Exporting DVD ... ") != nullptr;
}

// Copies the files of one folder into another (made when missing).
bool CopyFolderFiles(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((from + "\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = true;
    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            bOk =
                CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE) && bOk;
    } while (FindNextFileA(hFind, &found));
    FindClose(hFind);
    return bOk;
}

// The names of the files of a folder.
std::vector<std::string> FolderFiles(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(found.cFileName);
    while (FindNextFileA(hFind, &found));
    FindClose(hFind);
    std::sort(names.begin(), names.end());
    return names;
}

// Sets "DUR" and "MDUR" on the Import/Export page of the options sheet and
// closes it with OK.
bool SetCutDurations(Program& program, int nSeconds)
{
    program.Command(ID_APP_OPTIONS);
    HWND hSheet = nullptr;
    if (!program.WaitUntil([&] { return (hSheet = program.Dialog("Kestrelux options")) != nullptr; }))
        return false;
    HWND hPage = nullptr;
    program.WaitUntil(
        [&]
        {
            for (HWND h = GetWindow(hSheet, GW_CHILD); h && !hPage; h = GetWindow(h, GW_HWNDNEXT))
                if (IsWindowVisible(h) && GetDlgItem(h, 1009) && GetDlgItem(h, 1010))
                    hPage = h;
            return hPage != nullptr;
        });
    if (!hPage)
        return false;
    const std::string text = std::to_string(nSeconds);
    for (int nId : {1009, 1010})
    {
        HWND hEdit = GetDlgItem(hPage, nId);
        SendMessageA(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(nId, EN_CHANGE), reinterpret_cast<LPARAM>(hEdit));
    }
    program.Screenshot(hSheet, "app_exports_options.png");
    PostMessageA(hSheet, WM_COMMAND, IDOK, 0);
    // the sheet saves once it has closed
    return program.WaitUntil(
        [&]
        {
            return program.Dialog("Kestrelux options") == nullptr && GetSettingInt(kOptionsKey, "DUR") == nSeconds &&
                   GetSettingInt(kOptionsKey, "MDUR") == nSeconds;
        });
}

// Every form of export through the program's menus and accelerators, into
// the folders the calling script compares: "full" (Export DVD after one
// hidden block, then Update export after a second), "first" (a copy of it
// after the first export), "modified" (Export modified files between the
// second hide and the update), "fresh" (Export DVD of the updated revision
// into an empty folder), "test" (Export test DVD at one second) and
// "all/project1", "all/project2" (Export All of two projects).
void Exports(Program& program, const std::string& work, const std::string& source)
{
    const std::string full = work + "\\full";
    ResetRegistry(full, source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    SetSetting(kOptionsKey, "EXPMOD", work + "\\modified");
    SetSetting(kOptionsKey, "EXPTST", work + "\\test");
    for (const char* name : {"\\full", "\\modified", "\\test", "\\fresh", "\\all"})
        CreateDirectoryA((work + name).c_str(), nullptr);
    auto step = [](bool bOk, const std::string& what)
    {
        Check(bOk, what);
        return bOk;
    };
    if (!step(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    Check(!Contains(program.LogText(), " >> "), "a clean import leaves no structure message");
    MaximiseMainWindow(program);
    const HWND hStrip = ShowFirstTitleSet(program);
    if (!step(hStrip != nullptr, "the title set shows its block strip"))
        return;

    // the first block hidden
    if (!step(HideFirstBlock(program, hStrip), "Ctrl+H hides the first block"))
        return;

    // Export DVD from its menu entry
    Menu(program, "FE");
    if (!step(program.SelectFolder("Select directory for DVD export"), "File > Export DVD asks for the folder") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the first export into full runs") ||
        !step(CopyFolderFiles(full, work + "\\first"), "full is copied to first"))
        return;

    // the second block hidden: the next tile, chosen with the arrow key
    kxgui::Click(hStrip, POINT{30, 30});
    std::vector<uint32_t> shown = WaitStill(program, hStrip);
    if (!step(SendUntil(
                  program, [] { kxgui::InputScript().Key(VK_RIGHT).Send(); },
                  [&] { return ScreenPixels(hStrip) != shown; }),
              "the arrow key selects the second block"))
        return;
    shown = WaitStill(program, hStrip);
    if (!step(SendUntil(
                  program, [] { kxgui::InputScript().KeyDown(VK_CONTROL).Key('H').KeyUp(VK_CONTROL).Send(); },
                  [&] { return ScreenPixels(hStrip) != shown; }),
              "Ctrl+H hides the second block"))
        return;
    WaitStill(program, hStrip);

    // Export modified files with its accelerator ("EXPMOD" is its folder;
    // its menu letter is also Merge DVDs' letter)
    if (!step(SendUntil(
                  program, [&] { SendAccelerator(program, 'M'); },
                  [&] { return ExportStarted(program, "Select directory for modified files export"); }),
              "Ctrl+M starts Export modified files") ||
        !step(program.SelectFolder("Select directory for modified files export"), "the modified folder is chosen") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the modified files are exported"))
        return;
    const std::vector<std::string> modified = FolderFiles(work + "\\modified");
    Check(!modified.empty() && modified.size() < FolderFiles(full).size(),
          "the modified files are fewer than the whole export's (" + std::to_string(modified.size()) + ")");

    // Update export from its menu entry: no folder is asked for
    Menu(program, "FU");
    if (!step(program.WaitOperation("Exporting DVD ... "), "File > Update export writes into full"))
        return;

    // Export DVD of the same revision into an empty folder: the project's
    // folder is out of the way, so the picker starts at the option "EXP"
    const std::string kept = work + "\\full-kept";
    if (!step(MoveFileA(full.c_str(), kept.c_str()) != FALSE, "full is put aside"))
        return;
    SetSetting(kOptionsKey, "EXP", work + "\\fresh");
    if (!step(SendUntil(
                  program, [&] { SendAccelerator(program, 'E'); },
                  [&] { return ExportStarted(program, "Select directory for DVD export"); }),
              "Ctrl+E starts Export DVD") ||
        !step(program.SelectFolder("Select directory for DVD export"), "the empty folder fresh is chosen") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the export into fresh runs") ||
        !step(MoveFileA(kept.c_str(), full.c_str()) != FALSE, "full is back"))
        return;

    // Export test DVD at one second, with its accelerator
    if (!step(SetCutDurations(program, 1), "the options dialog sets DUR and MDUR to 1") ||
        !step(SendUntil(
                  program, [&] { SendAccelerator(program, 'T'); },
                  [&] { return ExportStarted(program, "Select directory for test DVD export"); }),
              "Ctrl+T starts Export test DVD") ||
        !step(program.SelectFolder("Select directory for test DVD export"), "the test folder is chosen") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the test DVD is exported"))
        return;

    // Export All of two projects from its menu entry
    program.Command(ID_IMPORT_DVD);
    if (!step(program.SelectFolder("Select directory for DVD import"), "the second import folder is chosen") ||
        !step(program.WaitImport("project2"), "project2 is imported"))
        return;
    SetSetting(kSettingsKey, "MF_ED", work + "\\all");
    Menu(program, "FL");
    if (!step(program.SelectFolder("Select parent directory for exporting all projects"),
              "File > Export All asks for the parent folder") ||
        !step(program.WaitOperation("Exporting DVD ... "), "every project is exported"))
        return;
    Check(FolderFiles(work + "\\all\\project1") == FolderFiles(work + "\\fresh") &&
              !FolderFiles(work + "\\all\\project2").empty(),
          "all holds project1 and project2");
    const std::string log = program.LogText();
    Check(!Contains(log, " >> "), "no structure message on the way");
    if (FILE* f = std::fopen((work + "\\log-pane.txt").c_str(), "wb"))
    {
        std::fwrite(log.data(), 1, log.size(), f);
        std::fclose(f);
    }
    program.Screenshot(program.MainWindow(), "app_exports_main.png");
    program.CloseAnswering("Save changes to project1?", IDNO);
}

// The short run of scripts/run.sh --check: import, look, close.
void QuickCheck(Program& program, const std::string& work, const std::string& path)
{
    ResetRegistry("", "");
    Check(program.StartOn(path, "project1"), "the program starts on " + path + ", imported as project1");
    const std::string log = program.LogText();
    Check(Contains(log, "Importing DVD..."), "the log shows the import heading");
    if (FILE* f = std::fopen((work + "\\log-pane.txt").c_str(), "wb"))
    {
        std::fwrite(log.data(), 1, log.size(), f);
        std::fclose(f);
    }
    program.Screenshot(program.MainWindow(), "app_check_main.png");
    program.Command(ID_MERGE_DVDS);
    HWND hDialog = nullptr;
    Check(program.WaitUntil([&] { return (hDialog = program.Dialog("Select projects for merger")) != nullptr; }),
          "the merge dialog opens");
    program.Screenshot(hDialog, "app_check_merge.png");
    PostMessageA(hDialog, WM_COMMAND, IDCANCEL, 0);
    program.WaitUntil([&] { return program.Dialog("Select projects for merger") == nullptr; });
    program.Close();
}

// ---- looked at by hand ----

// The menu bar's mnemonics, opening menus only: Alt, then each letter once
// the menu it is meant for has opened.
void OpenMenus(Program& program, const char* letters)
{
    kxgui::Activate(program.MainWindow());
    kxgui::InputScript().Key(VK_MENU).Send();
    Sleep(100);
    for (const char* p = letters; *p; ++p)
        MenuLetter(program, *p, false);
}

// The window of the dialog's thread that has the keyboard focus.
HWND FocusIn(HWND hDialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(hDialog, nullptr), &info) ? info.hwndFocus : nullptr;
}

// The About box's OK held by Space while Tab moves the focus on, Space then
// released over the new focus: the press ends with the focus, and a click
// on OK closes the box.
void SpaceHeldWhileTheFocusMovesOn(Program& program)
{
    program.Command(ID_APP_ABOUT);
    HWND hBox = nullptr;
    if (!Check(
            WaitBriefly([&] { return (hBox = program.Dialog("About Kestrelux")) != nullptr && IsWindowVisible(hBox); }),
            "the About box opens"))
        return;
    const HWND hOk = GetDlgItem(hBox, IDOK);
    kxgui::Activate(hBox);
    // Tab until OK has the focus, as a user reaches it
    for (int nTab = 0; nTab < 8 && FocusIn(hBox) != hOk; ++nTab)
    {
        const HWND hBefore = FocusIn(hBox);
        kxgui::InputScript().Key(VK_TAB).Send();
        WaitBriefly([&] { return FocusIn(hBox) != hBefore; }, 2000);
    }
    if (!Check(FocusIn(hBox) == hOk, "Tab reaches the About box's OK"))
        return;
    kxgui::InputScript().KeyDown(VK_SPACE).Key(VK_TAB).KeyUp(VK_SPACE).Send();
    Check(WaitBriefly([&] { return FocusIn(hBox) != hOk; }), "Tab moves the focus on from OK while Space is held");
    Check(IsWindowVisible(hBox) != FALSE, "Space released after the focus moved on leaves the About box open");
    kxgui::InputScript().Click(hOk, POINT{8, 8}).Send();
    const bool bClosed = WaitBriefly([&] { return !IsWindow(hBox) || !IsWindowVisible(hBox); });
    Check(bClosed, "a click on OK then closes the About box");
    if (!bClosed)
    {
        PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
        WaitBriefly([&] { return !IsWindow(hBox); });
    }
}

// The first columns of a check box's client area as the screen shows them:
// its glyph, without the caption and its focus mark.
std::vector<uint32_t> CheckGlyphPixels(HWND hBox)
{
    const std::vector<uint32_t> all = ScreenPixels(hBox);
    RECT rc = {};
    GetClientRect(hBox, &rc);
    const int width = rc.right - rc.left, columns = std::min(14, width);
    std::vector<uint32_t> glyph;
    for (int y = 0; width > 0 && y < static_cast<int>(all.size()) / width; ++y)
        glyph.insert(glyph.end(), all.begin() + y * width, all.begin() + y * width + columns);
    return glyph;
}

// The Options dialog's "Show sizes" box pressed with the mouse, Tab moving
// the focus on while the button is held, the button released away from the
// box: the box shows its glyph as before the press, neither hot nor pushed,
// and stays unchecked.
void CheckBoxPressedWhileTheFocusMovesOn(Program& program)
{
    Menu(program, "TO");
    HWND hSheet = nullptr, hPage = nullptr;
    if (!Check(WaitBriefly(
                   [&]
                   {
                       if ((hSheet = program.Dialog("Kestrelux options")) == nullptr)
                           return false;
                       SendMessageA(hSheet, PSM_SETCURSEL, 1, 0);
                       hPage = reinterpret_cast<HWND>(SendMessageA(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                       return hPage != nullptr && IsWindowVisible(hPage) && GetDlgItem(hPage, 1051) != nullptr;
                   }),
               "Tools > Options opens the Format page with its \"Show sizes\" box"))
        return;
    const HWND hBox = GetDlgItem(hPage, 1051);
    const LRESULT nCheck = SendMessageA(hBox, BM_GETCHECK, 0, 0);
    const POINT ptFar = {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
    kxgui::MoveMouseTo(ptFar);
    Check(program.WaitUntil([&] { return !PaintPending(hSheet); }), "the options sheet paints all it shows");
    WaitStill(program, hSheet);
    const std::vector<uint32_t> before = CheckGlyphPixels(hBox);
    RECT rc = {};
    GetClientRect(hBox, &rc);
    kxgui::InputScript().MoveTo(hBox, POINT{6, rc.bottom / 2}).ButtonDown().Send();
    if (!Check(WaitBriefly([&] { return FocusIn(hSheet) == hBox && CheckGlyphPixels(hBox) != before; }),
               "the pressed box takes the focus and shows the press"))
    {
        kxgui::InputScript().ButtonUp().Send();
        PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
        program.WaitUntil([&] { return program.Dialog("Kestrelux options") == nullptr; });
        return;
    }
    ScreenShot("app_controls_check_pressed.png");
    kxgui::InputScript().Key(VK_TAB).Send();
    Check(WaitBriefly([&] { return FocusIn(hSheet) != hBox; }), "Tab moves the focus on from the pressed box");
    kxgui::MoveMouseTo(ptFar);
    kxgui::InputScript().ButtonUp().Send();
    Check(WaitBriefly([&] { return CheckGlyphPixels(hBox) == before; }),
          "the box released away from it shows its glyph as before the press");
    ScreenShot("app_controls_check_released.png");
    Check(SendMessageA(hBox, BM_GETCHECK, 0, 0) == nCheck, "the box released away from it keeps its check");
    PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
    program.WaitUntil([&] { return program.Dialog("Kestrelux options") == nullptr; });
}

// The View > Theme menu of a project opened with its keys: each theme's
// name shows its mnemonic underlined under the mnemonic's character. Then
// the Options dialog's combo boxes: one that has not the focus turns hot
// under the mouse and cold again once the mouse has left it. Last the
// About box's OK, held by Space while the focus moves on, and an Options
// check box held by the mouse while it does.
void Controls(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    // menus open at once, without animation
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!program.StartOn(source, "project1"))
    {
        Check(false, "project1 is imported");
        return;
    }

    const std::vector<HWND> withoutMenus = WindowsButTips(program);
    OpenMenus(program, "V");
    const std::vector<HWND> withView = WindowsButTips(program);
    MenuLetter(program, 'T', false);
    HWND hThemes = nullptr;
    for (HWND h : WindowsButTips(program))
        if (std::find(withView.begin(), withView.end(), h) == withView.end())
            hThemes = h;
    Check(hThemes != nullptr, "View > Theme opens its menu");
    ScreenShot("app_controls_theme_menu.png");
    if (hThemes != nullptr)
    {
        const kxgui::PixelBuffer menu = kxgui::CaptureScreen(hThemes, false);
        // the text column: right of the icon area, left of the border
        const RECT area = {30, 0, menu.width - 8, menu.height};
        // (the menu's border and shadow show as lines of ink too, without
        // characters)
        std::vector<kxtest::TextInk> lines = kxtest::FindTextLines(menu, area);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const kxtest::TextInk& line) { return line.glyphs.size() < 3; }),
                    lines.end());
        const struct
        {
            const char* text;
            int fromEnd;
        } expected[] = {
            {"MS Office &2000", 3}, {"MS Office &XP", 1}, {"MS Office 200&3", 0}, {"Visual Studio 200&5", 0}};
        Check(lines.size() == 4, "the theme menu shows four lines of text (" + std::to_string(lines.size()) + ")");
        for (size_t i = 0; i < lines.size() && i < 4; ++i)
            Check(kxtest::UnderlinedFromEnd(lines[i]) == expected[i].fromEnd,
                  std::string("\"") + expected[i].text + "\" is underlined under its mnemonic");
    }
    // one Escape for each open menu, each once the one before has closed
    const auto menusOpen = [&] { return WindowsButTips(program).size() - withoutMenus.size(); };
    for (int nTry = 0; nTry < 4 && menusOpen() > 0; ++nTry)
    {
        const size_t nOpen = menusOpen();
        kxgui::InputScript().Key(VK_ESCAPE).Send();
        WaitBriefly([&] { return menusOpen() < nOpen; }, 2000);
    }
    Check(menusOpen() == 0, "Escape closes the menus");

    Menu(program, "TO");
    HWND hSheet = nullptr;
    if (!WaitBriefly([&] { return (hSheet = program.Dialog("Kestrelux options")) != nullptr; }))
    {
        Check(false, "Tools > Options opens the options");
        return;
    }
    SendMessageA(hSheet, PSM_SETCURSEL, 1, 0);
    HWND hPage = nullptr;
    WaitBriefly(
        [&]
        {
            hPage = reinterpret_cast<HWND>(SendMessageA(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            return hPage != nullptr && IsWindowVisible(hPage) && GetDlgItem(hPage, 1001) != nullptr;
        });
    // the combo boxes of the target size, the button link pointers and the
    // revisions; the mouse goes over one that has not the focus
    const DWORD thread = GetWindowThreadProcessId(hSheet, nullptr);
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    HWND hCombo = nullptr;
    for (int nId : {1004, 1003, 1001})
    {
        const HWND h = hPage != nullptr ? GetDlgItem(hPage, nId) : nullptr;
        if (hCombo == nullptr && h != nullptr && info.hwndFocus != h && !IsChild(h, info.hwndFocus))
            hCombo = h;
    }
    if (!Check(hCombo != nullptr && IsWindowVisible(hCombo), "the Format page shows its combo boxes"))
        return;
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    kxgui::MoveMouseTo(POINT{cxScreen - 1, cyScreen - 1});
    // on a busy machine the page can hold still half painted for longer
    // than a look takes: the cold look waits until the sheet has painted all
    Check(program.WaitUntil([&] { return !PaintPending(hSheet); }), "the options sheet paints all it shows");
    const std::vector<uint32_t> cold = WaitStill(program, hCombo);
    ScreenShot("app_controls_options_cold.png");
    RECT rc = {};
    GetWindowRect(hCombo, &rc);
    kxgui::MoveMouseTo(POINT{rc.left + 12, (rc.top + rc.bottom) / 2});
    Check(WaitBriefly([&] { return ScreenPixels(hCombo) != cold; }), "the combo box turns hot under the mouse");
    ScreenShot("app_controls_options_hot.png");
    kxgui::MoveMouseTo(POINT{cxScreen - 1, cyScreen - 1});
    Check(WaitBriefly([&] { return ScreenPixels(hCombo) == cold; }), "the combo box turns cold once the mouse left");
    PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
    program.WaitUntil([&] { return program.Dialog("Kestrelux options") == nullptr; });
    SpaceHeldWhileTheFocusMovesOn(program);
    CheckBoxPressedWhileTheFocusMovesOn(program);
    program.Close();
}

// Where windows open and what the frame's title says. The Options, About
// and Save As dialogs, opened from their menus, each open centred over the
// main window; then the frame's title through Window > Tile, a maximised
// project window, Window > Cascade and File > Close.
void Frames(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!program.StartOn(source, "project1"))
    {
        Check(false, "project1 is imported");
        return;
    }
    // a main window away from the screen's corner and smaller than it, so
    // that a box at its corner and one over its middle differ
    const HWND hMain = program.MainWindow();
    const RECT rcMain = {160, 120, 160 + 960, 120 + 720};
    SetWindowPos(hMain, nullptr, rcMain.left, rcMain.top, rcMain.right - rcMain.left, rcMain.bottom - rcMain.top,
                 SWP_NOZORDER);
    Check(WaitBriefly(
              [&]
              {
                  RECT rc = {};
                  GetWindowRect(hMain, &rc);
                  return EqualRect(&rc, &rcMain) != FALSE;
              }),
          "the main window moves to (160, 120), 960 x 720");
    const struct
    {
        const char* letters;
        const char* what;
        std::function<HWND()> find;
        int close;
        const char* shot;
    } boxes[] = {
        {"TO", "the options", [&] { return program.Dialog("Kestrelux options"); }, IDCANCEL, "app_frames_options.png"},
        // the About entry loses its mnemonic when the Help menu is prepared
        {nullptr, "the About box", [&] { return program.Dialog("About Kestrelux"); }, IDOK, "app_frames_about.png"},
        {"FA", "the Save As dialog", [&] { return program.FileDialog(); }, IDCANCEL, "app_frames_save_as.png"},
    };
    const POINT ptMain = {(rcMain.left + rcMain.right) / 2, (rcMain.top + rcMain.bottom) / 2};
    for (const auto& box : boxes)
    {
        if (box.letters != nullptr)
            Menu(program, box.letters);
        else
            program.Command(ID_APP_ABOUT);
        HWND hBox = nullptr;
        if (!Check(WaitBriefly([&] { return (hBox = box.find()) != nullptr && IsWindowVisible(hBox); }),
                   std::string(box.what) + " open from the menu"))
            continue;
        RECT rc = {};
        GetWindowRect(hBox, &rc);
        const POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        Check(std::abs(pt.x - ptMain.x) <= 2 && std::abs(pt.y - ptMain.y) <= 2,
              std::string(box.what) + " open centred over the main window (centre " + std::to_string(pt.x) + ", " +
                  std::to_string(pt.y) + ")");
        // painted before it is taken; the About box's credits never stand
        // still, so this wait is short
        std::vector<uint32_t> before = ScreenPixels(hBox);
        WaitBriefly(
            [&]
            {
                Sleep(100);
                std::vector<uint32_t> now = ScreenPixels(hBox);
                const bool bStill = now == before;
                before = std::move(now);
                return bStill;
            },
            2000);
        ScreenShot(box.shot);
        PostMessageA(hBox, WM_COMMAND, box.close, 0);
        Check(WaitBriefly([&] { return !IsWindow(hBox) || !IsWindowVisible(hBox); }), std::string(box.what) + " close");
    }

    const auto titleIs = [&](const std::string& title)
    {
        const bool bIs = WaitBriefly([&] { return Program::Title(hMain) == title; });
        Check(bIs, "the frame's title reads \"" + title + "\" (\"" + Program::Title(hMain) + "\")");
        return bIs;
    };
    titleIs("Kestrelux 3.6.2 - [project1]");
    Menu(program, "WT");
    titleIs("Kestrelux 3.6.2 - project1");
    // maximised again by a double click on its caption
    const HWND hClient = FindWindowExA(hMain, nullptr, "MDIClient", nullptr);
    const HWND hChild = hClient != nullptr ? GetWindow(hClient, GW_CHILD) : nullptr;
    if (!Check(hChild != nullptr, "the project window is there"))
        return;
    RECT rcChild = {};
    GetWindowRect(hChild, &rcChild);
    kxgui::MoveMouseTo(POINT{(rcChild.left + rcChild.right) / 2,
                             rcChild.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2});
    kxgui::InputScript().ButtonDown().ButtonUp().ButtonDown().ButtonUp().Send();
    Check(WaitBriefly([&] { return IsZoomed(hChild) != FALSE; }), "a double click on its caption maximises it");
    titleIs("Kestrelux 3.6.2 - [project1]");
    ScreenShot("app_frames_maximised_after_tile.png");
    Menu(program, "WC");
    titleIs("Kestrelux 3.6.2 - project1");
    Menu(program, "FC");
    titleIs("Kestrelux 3.6.2");
    program.Close();
}

// ---- the maximised main window ----

// The sizing borders the system leaves beyond the screen's work area when
// it maximises the window (its frame without the caption's border).
SIZE MaximisedBorders(HWND hWnd)
{
    LONG style = GetWindowLongA(hWnd, GWL_STYLE);
    if ((style & WS_CAPTION) == WS_CAPTION)
        style &= ~WS_BORDER;
    RECT rc = {};
    AdjustWindowRectEx(&rc, DWORD(style), FALSE, DWORD(GetWindowLongA(hWnd, GWL_EXSTYLE)));
    return SIZE{-rc.left, -rc.top};
}

MONITORINFO MonitorOf(HWND hWnd)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor;
}

// Where the system puts the window maximised: its monitor's work area with
// the sizing borders beyond it.
RECT MaximisedRect(HWND hWnd)
{
    RECT rc = MonitorOf(hWnd).rcWork;
    const SIZE borders = MaximisedBorders(hWnd);
    InflateRect(&rc, borders.cx, borders.cy);
    return rc;
}

// The close button at the caption's right end, inside the sizing borders.
RECT CloseButtonRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    const SIZE borders = MaximisedBorders(hWnd);
    const int right = rc.right - borders.cx;
    const int top = rc.top + borders.cy;
    return RECT{right - GetSystemMetrics(SM_CXSIZE), top, right, top + GetSystemMetrics(SM_CYSIZE)};
}

std::string RectText(const RECT& rc)
{
    return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ")-(" + std::to_string(rc.right) + ", " +
           std::to_string(rc.bottom) + ")";
}

// After what the user did, the main window is still maximised where the
// system maximises it, and its close button is on the screen.
void StaysMaximised(HWND hMain, const std::string& after)
{
    const RECT rcMax = MaximisedRect(hMain);
    RECT rc = {};
    const bool bPlaced = WaitBriefly(
        [&]
        {
            GetWindowRect(hMain, &rc);
            return IsZoomed(hMain) && EqualRect(&rc, &rcMax);
        });
    Check(bPlaced, "after " + after + " the main window is maximised at " + RectText(rcMax) + " (" +
                       (IsZoomed(hMain) ? "maximised" : "not maximised") + " at " + RectText(rc) + ")");
    const RECT rcClose = CloseButtonRect(hMain);
    const RECT rcScreen = MonitorOf(hMain).rcMonitor;
    RECT rcShown = {};
    IntersectRect(&rcShown, &rcClose, &rcScreen);
    Check(EqualRect(&rcShown, &rcClose) != FALSE,
          "after " + after + " the close button " + RectText(rcClose) + " is on the screen " + RectText(rcScreen));
}

// The hook library beside the driver (tests/support/paintwatch) set on the
// thread of a program's window: it counts the paints of the MDI children a
// maximised one hides and the moves of their MDI client, and marks when the
// program has taken a message the driver posted.
class CoveredPaintWatch
{
public:
    explicit CoveredPaintWatch(HWND hWnd)
    {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string dll(path);
        dll = dll.substr(0, dll.find_last_of('\\') + 1) + "kx_covered_paint_watch.dll";
        m_hDll = LoadLibraryA(dll.c_str());
        const DWORD thread = GetWindowThreadProcessId(hWnd, nullptr);
        if (m_hDll == nullptr || thread == 0)
            return;
        m_hGet = SetWindowsHookExA(
            WH_GETMESSAGE,
            reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(m_hDll, "KxCoveredPaintGetMessage"))),
            m_hDll, thread);
        m_hSent = SetWindowsHookExA(
            WH_CALLWNDPROC,
            reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(m_hDll, "KxCoveredPaintCallWndProc"))),
            m_hDll, thread);
        m_hSentDone = SetWindowsHookExA(
            WH_CALLWNDPROCRET,
            reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(m_hDll, "KxCoveredPaintCallWndProcRet"))),
            m_hDll, thread);
    }
    ~CoveredPaintWatch()
    {
        if (m_hGet != nullptr)
            UnhookWindowsHookEx(m_hGet);
        if (m_hSent != nullptr)
            UnhookWindowsHookEx(m_hSent);
        if (m_hSentDone != nullptr)
            UnhookWindowsHookEx(m_hSentDone);
        if (m_hDll != nullptr)
            FreeLibrary(m_hDll);
    }
    CoveredPaintWatch(const CoveredPaintWatch&) = delete;
    CoveredPaintWatch& operator=(const CoveredPaintWatch&) = delete;

    bool IsSet() const { return m_hGet != nullptr && m_hSent != nullptr && m_hSentDone != nullptr; }
    static ULONG_PTR Count(HWND hClient) { return reinterpret_cast<ULONG_PTR>(GetPropA(hClient, "KxCoveredPaints")); }
    static ULONG_PTR Moves(HWND hClient) { return reinterpret_cast<ULONG_PTR>(GetPropA(hClient, "KxClientMoves")); }
    // Whether the program has taken from its queue all that was posted to
    // it before this call.
    static bool QueueTaken(Program& program, HWND hWnd)
    {
        static LPARAM s_mark = 0;
        const LPARAM mark = ++s_mark;
        return PostMessageA(hWnd, WM_NULL, 0x4B58, mark) != FALSE &&
               program.WaitUntil([&] { return reinterpret_cast<LPARAM>(GetPropA(hWnd, "KxQueueMark")) == mark; });
    }

private:
    HMODULE m_hDll = nullptr;
    HHOOK m_hGet = nullptr;
    HHOOK m_hSent = nullptr;
    HHOOK m_hSentDone = nullptr;
};

// The main window maximised, then a project opened from its file, a second
// import, a merge of the two and the layout's reset: after each the window
// is where the system maximised it.
void Maximised(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    const std::string saved = work + "\\saved.kxp";
    program.Command(ID_FILE_SAVE);
    Check(program.AnswerFileDialog(saved), "the project is saved as saved.kxp");
    Check(program.WaitProject("Saving project ... ", "saved.kxp"), "the project window shows saved.kxp");
    const std::string other = work + "\\other.kxp";
    Check(CopyFileA(saved.c_str(), other.c_str(), FALSE) != FALSE, "a copy other.kxp is made");

    MaximiseMainWindow(program);
    StaysMaximised(program.MainWindow(), "the system command Maximize");
    // closed maximised, the program starts maximised
    program.Close();
    if (!Check(program.StartOn(saved, "saved.kxp"), "the program starts again on saved.kxp"))
        return;
    const HWND hMain = program.MainWindow();
    StaysMaximised(hMain, "a start with the window maximised when it closed");

    SendAccelerator(program, 'O');
    Check(program.AnswerFileDialog(other), "other.kxp is chosen to open");
    Check(program.WaitProject("Reading project ... ", "other.kxp"), "other.kxp opens");
    StaysMaximised(hMain, "opening other.kxp");

    Menu(program, "FM");
    HWND hDialog = nullptr;
    Check(program.WaitUntil([&] { return (hDialog = program.Dialog("Select projects for merger")) != nullptr; }),
          "the merge dialog opens from the menu");
    PostMessageA(hDialog, WM_COMMAND, IDOK, 0);
    // the first untitled project of this run
    Check(program.WaitUntil([&] { return program.HasProjectWindow("project1"); }), "the merged project1 opens");
    StaysMaximised(hMain, "the merge");

    program.Command(ID_LAYOUT_RESET);
    StaysMaximised(hMain, "Layout > Reset");
    // the picture once the new layout has painted
    Check(program.WaitUntil([&] { return !PaintPending(hMain); }), "the reset layout has painted");
    ScreenShot("app_maximised.png");

    // Ctrl+F6 from one maximised project to the next: the caption names the
    // one shown, and the frame paints it. The projects it hides are not
    // painted again, neither as the switch leaves them nor afterwards, and
    // the area of the projects stays where it is: a switch that left no
    // project maximised for a moment had the menu bar drop its buttons of
    // the maximised project and the frame laid out without them, then with
    // them again.
    const HWND hClient = FindWindowExA(hMain, nullptr, "MDIClient", nullptr);
    const CoveredPaintWatch watch(hMain);
    Check(watch.IsSet() && program.WaitUntil(
                               [&]
                               {
                                   SendMessageA(hClient, WM_MDIGETACTIVE, 0, 0);
                                   return GetPropA(hClient, "KxClientSeen") != nullptr;
                               }),
          "the paints of the hidden projects and the place of the projects' area are watched");
    for (int i = 0; i < 3; ++i)
    {
        const HWND hBefore = HWND(SendMessageA(hClient, WM_MDIGETACTIVE, 0, 0));
        const ULONG_PTR coveredBefore = CoveredPaintWatch::Count(hClient);
        const ULONG_PTR movesBefore = CoveredPaintWatch::Moves(hClient);
        SendAccelerator(program, VK_F6);
        const DWORD sent = GetTickCount();
        HWND hActive = hBefore;
        // A busy machine may take its time over the key and the repaint;
        // what is judged is where the switch ends.
        if (!Check(program.WaitUntil(
                       [&] { return (hActive = HWND(SendMessageA(hClient, WM_MDIGETACTIVE, 0, 0))) != hBefore; }),
                   "Ctrl+F6 activates the next project"))
            break;
        const std::string expected = "Kestrelux 3.6.2 - [" + Program::Title(hActive) + "]";
        const bool bShown =
            program.WaitUntil([&] { return Program::Title(hMain) == expected && !PaintPending(hMain); });
        // a measure to compare by hand, never judged
        std::printf("  (switch %d painted %lu ms after the keys)\n", i + 1, GetTickCount() - sent);
        Check(bShown, "after Ctrl+F6 the caption reads \"" + expected + "\" (\"" + Program::Title(hMain) +
                          "\") and the frame has painted" + (PaintPending(hMain) ? " (not yet)" : ""));
        // what the switch posted has run, and what it left to paint too
        Check(CoveredPaintWatch::QueueTaken(program, hMain) && program.WaitUntil([&] { return !PaintPending(hMain); }),
              "the program has taken what the switch posted and painted");
        const ULONG_PTR covered = CoveredPaintWatch::Count(hClient) - coveredBefore;
        Check(covered == 0, "the switch to \"" + Program::Title(hActive) + "\" paints no hidden project (" +
                                std::to_string(covered) + " paints)");
        const ULONG_PTR moves = CoveredPaintWatch::Moves(hClient) - movesBefore;
        Check(moves == 0, "through the switch to \"" + Program::Title(hActive) +
                              "\" the area of the projects keeps its place and size (moved " + std::to_string(moves) +
                              " times)");
        Check(IsZoomed(hActive) != FALSE, "the project shown is maximised");
    }
    ScreenShot("app_maximised_switched.png");
    program.End();
}

// ---- old files in the destination ----

// An export into a folder that holds an old disc asks once whether to
// remove its files; kept (No), they stay beside the new disc's.
void OldFiles(Program& program, const std::string& work, const std::string& source)
{
    const std::string out = work + "\\old";
    const std::string old = out + "\\VTS_09_0.IFO";
    ResetRegistry(out, "");
    CreateDirectoryA(out.c_str(), nullptr);
    HANDLE h = CreateFileA(old.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (!Check(h != INVALID_HANDLE_VALUE, "an old disc file in the destination"))
        return;
    CloseHandle(h);
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    program.Command(ID_EXPORT_DVD);
    Check(program.SelectFolder("Select directory for DVD export"), "the export folder is chosen");
    program.AnswerMessageBox("There are *.ifo, *.bup or *.vob files in the destination directory. Remove these files?",
                             IDNO);
    Check(program.WaitOperation("Exporting DVD ... "), "the export runs to its end without a second question");
    Check(FileExists(old) && FileExists(out + "\\VIDEO_TS.IFO"), "the old file stays beside the new disc");
    program.Close();
}

// ---- the disc tree's keys ----

// The keys of the disc tree with real input: Ctrl+H there hides the blocks
// of the focused title set (the tree's "Hide all blocks"), Ctrl+H in the
// strip the selected block; Ctrl+Shift+C, which the tree's menu shows for
// "Collapse all", collapses the tree below the disc as Shift+C does, and
// Shift+E expands it again.
void TreeKeys(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", "");
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    MaximiseMainWindow(program);
    SetForegroundWindow(program.MainWindow());
    const HWND hStrip = ShowFirstTitleSet(program);
    if (!Check(hStrip != nullptr, "the title set shows its block strip"))
        return;
    const std::vector<uint32_t> shown = WaitStill(program, hStrip);
    SendKeyWith('H', true, false);
    Check(program.WaitUntil([&] { return ScreenPixels(hStrip) != shown; }),
          "Ctrl+H in the tree changes the title set's strip");
    WaitStill(program, hStrip);
    program.Command(ID_EDIT_UNDO);
    WaitStill(program, hStrip);
    kxgui::Click(hStrip, POINT{30, 30});
    const std::vector<uint32_t> selected = WaitStill(program, hStrip);
    SendKeyWith('H', true, false);
    Check(program.WaitUntil([&] { return ScreenPixels(hStrip) != selected; }), "Ctrl+H in the strip hides its block");
    WaitStill(program, hStrip);

    const HWND hTree = ClickDiscRow(program);
    if (!Check(hTree != nullptr, "a click on the disc's row gives the tree the focus"))
        return;
    // away from the rows, whose tips would cover the tree
    RECT rcMain = {};
    GetWindowRect(program.MainWindow(), &rcMain);
    kxgui::MoveMouseTo(POINT{rcMain.right - 40, rcMain.bottom - 8});
    const auto tree = [&] { return WaitStill(program, hTree); };
    // the tree may be expanded in full already: a short wait for a change
    const std::vector<uint32_t> opened = tree();
    SendKeyWith('E', false, true);
    WaitBriefly([&] { return ScreenPixels(hTree) != opened; }, 1500);
    const std::vector<uint32_t> expanded = tree();
    SendKeyWith('C', true, true);
    Check(program.WaitUntil([&] { return ScreenPixels(hTree) != expanded; }),
          "Ctrl+Shift+C collapses the tree below the disc");
    const std::vector<uint32_t> collapsed = tree();
    SendKeyWith('E', false, true);
    Check(program.WaitUntil([&] { return ScreenPixels(hTree) == expanded; }), "Shift+E expands it all again");
    tree();
    SendKeyWith('C', false, true);
    Check(program.WaitUntil([&] { return ScreenPixels(hTree) == collapsed; }),
          "Shift+C collapses it as Ctrl+Shift+C did");
    program.CloseAnswering("Save changes to project1?", IDNO);
}

// ---- a second program ----

std::string FileText(const std::string& path)
{
    std::string text;
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0)
        text.append(buffer, n);
    CloseHandle(h);
    return text;
}

// A second program started in the folder of a running one leaves the first
// one's log alone, which goes on writing it; the next program started alone
// empties it.
void SecondProgram(Program& program, const std::string& exe, const std::string& work, const std::string& source)
{
    const std::string log = work + "\\kestrelux.log";
    ResetRegistry("", source);
    DeleteFileA(log.c_str());
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    const std::string first = FileText(log);
    Check(Contains(first, "Read DVD from: "), "the first program's log holds its import");
    {
        Program second(exe, work);
        Check(second.Start(""), "a second program starts in the same folder");
        Check(FileText(log) == first, "the second program leaves the first one's log as it was");
        program.Command(ID_IMPORT_DVD);
        Check(program.SelectFolder("Select directory for DVD import") && program.WaitImport("project2"),
              "the first program imports again while the second runs");
        const std::string both = FileText(log);
        Check(both.size() > first.size() && both.compare(0, first.size(), first) == 0 &&
                  Contains(both.substr(first.size()), "Read DVD from: "),
              "the first program's log goes on with the second import");
        second.Close();
        Check(FileText(log) == both, "the second program's end leaves the log as it was");
    }
    program.Close();
    program.End();
    Check(program.Start(""), "a program starts alone afterwards");
    Check(FileSize(log) == 0, "the program started alone empties the log");
    program.Close();
}

// ---- the keyboard in the panes ----

// The window that has the keyboard focus in the program's GUI thread.
HWND FocusWindow(Program& program)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(program.MainWindow(), nullptr);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// A real click into the window, once the focus is there.
bool ClickToFocus(Program& program, HWND hWnd, POINT point)
{
    kxgui::Click(hWnd, point);
    // a busy machine may take its time
    return program.WaitUntil(
        [&]
        {
            const HWND hFocus = FocusWindow(program);
            return hFocus == hWnd || IsChild(hWnd, hFocus);
        });
}

// The program's popup windows that came since the list was taken.
std::vector<HWND> NewWindows(Program& program, const std::vector<HWND>& before)
{
    std::vector<HWND> added;
    for (HWND h : WindowsButTips(program))
        if (std::find(before.begin(), before.end(), h) == before.end())
            added.push_back(h);
    return added;
}

// Sends the keys and answers whether a menu opened; Escape closes it.
bool KeysOpenAMenu(Program& program, const std::function<void(kxgui::InputScript&)>& keys)
{
    const std::vector<HWND> before = WindowsButTips(program);
    kxgui::InputScript script;
    keys(script);
    script.Send();
    const bool bOpened = WaitBriefly([&] { return !NewWindows(program, before).empty(); });
    if (bOpened)
    {
        kxgui::InputScript().Key(VK_ESCAPE).Send();
        WaitBriefly([&] { return NewWindows(program, before).empty(); });
    }
    return bOpened;
}

// The visible child window with the id when it is on top at its centre: a
// page behind another tab's is not.
HWND OnTop(Program& program, int nID)
{
    const HWND hWnd = program.Child(nID);
    RECT rc = {};
    if (hWnd == nullptr || !GetWindowRect(hWnd, &rc))
        return nullptr;
    const HWND hAt = WindowFromPoint(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    return hAt == hWnd || IsChild(hWnd, hAt) ? hWnd : nullptr;
}

// The window's pixels once the whole program has painted and they have
// held still for half a second: under load the screen can show a state
// some steps old for a while.
std::vector<uint32_t> WaitSettled(Program& program, HWND hWnd)
{
    std::vector<uint32_t> before = ScreenPixels(hWnd);
    int nStill = 0;
    program.WaitUntil(
        [&]
        {
            Sleep(100);
            std::vector<uint32_t> now = ScreenPixels(hWnd);
            nStill = now == before && !PaintPending(program.MainWindow()) ? nStill + 1 : 0;
            before = std::move(now);
            return nStill >= 5;
        });
    return before;
}

// Clicks along the tab strip of the tabbed pane group that holds the shown
// window until the window with the id is on top.
HWND ShowTabbedPane(Program& program, HWND hShown, int nID)
{
    for (HWND hUp = GetParent(hShown); hUp != nullptr && OnTop(program, nID) == nullptr; hUp = GetParent(hUp))
        for (HWND h = GetWindow(hUp, GW_CHILD); h != nullptr && OnTop(program, nID) == nullptr;
             h = GetWindow(h, GW_HWNDNEXT))
        {
            char cls[64] = "";
            GetClassNameA(h, cls, sizeof(cls));
            if (strcmp(cls, "Quorbis-TabWindow") != 0 || !IsWindowVisible(h))
                continue;
            RECT rc = {};
            GetClientRect(h, &rc);
            for (int x = 8; x < rc.right && OnTop(program, nID) == nullptr; x += 16)
            {
                kxgui::Click(h, POINT{x, rc.bottom / 2});
                WaitBriefly([&] { return OnTop(program, nID) != nullptr; }, 500);
            }
        }
    return OnTop(program, nID);
}

// One line of a menu as its pixels show it: the characters drawn (runs of
// columns with ink) and whether it is drawn grey, as a disabled item is.
struct MenuLine
{
    size_t nGlyphs = 0;
    bool bGrey = false;
};

// The text lines of a popup menu, top to bottom, right of its icon column:
// bands of rows with ink, a gap of at most 3 rows within one.
std::vector<MenuLine> ReadMenuLines(HWND hMenu)
{
    const kxgui::PixelBuffer menu = kxgui::CaptureScreen(hMenu, false);
    const RECT area = {30, 2, menu.width - 8, menu.height - 2};
    const int xBackground = area.right - 1;
    const auto ink = [&](int x, int y) { return kxtest::IsInk(menu, x, y, xBackground); };
    const auto luma = [](COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); };
    std::vector<std::pair<int, int>> bands;
    for (int y = area.top; y < area.bottom; ++y)
    {
        bool bInk = false;
        for (int x = area.left; x < xBackground && !bInk; ++x)
            bInk = ink(x, y);
        if (!bInk)
            continue;
        if (!bands.empty() && y - bands.back().second <= 3)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    std::vector<MenuLine> lines;
    for (const auto& band : bands)
    {
        MenuLine line;
        int nDarkest = 2550;
        bool bInkBefore = false;
        for (int x = area.left; x < xBackground; ++x)
        {
            bool bInk = false;
            for (int y = band.first; y <= band.second; ++y)
                if (ink(x, y))
                {
                    bInk = true;
                    nDarkest = std::min(nDarkest, luma(menu.At(x, y)));
                }
            if (bInk && !bInkBefore)
                ++line.nGlyphs;
            bInkBefore = bInk;
        }
        // black for an enabled item, grey for a disabled one
        line.bGrey = nDarkest > 600;
        lines.push_back(line);
    }
    return lines;
}

// With a project open and maximised, the keyboard reaches the menus from
// the panes: Shift+F10 and the menu key open a menu in the disc tree, the
// block strip, both track lists and the log; after a click in the tree,
// Alt, Right and Down open the File menu, and the tree keeps its selection;
// the main window's system menu in the menu round reads and enables as the
// system's own menu of a maximised window.
void Keys(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!program.StartOn(source, "project1"))
    {
        Check(false, "project1 is imported");
        return;
    }
    MaximiseMainWindow(program);
    SetForegroundWindow(program.MainWindow());
    const HWND hStrip = ShowFirstTitleSet(program);
    if (!Check(hStrip != nullptr, "the title set shows its block strip"))
        return;
    WaitStill(program, hStrip);
    const HWND hTree = program.Child(kDiscTreeId);
    const HWND hClient = FindWindowExA(program.MainWindow(), nullptr, "MDIClient", nullptr);
    const HWND hChild = hClient != nullptr ? GetWindow(hClient, GW_CHILD) : nullptr;
    Check(hChild != nullptr && IsZoomed(hChild), "the project window is maximised");

    // the menu bar's keyboard mode, from a click in the tree
    RECT header = {};
    if (HWND hHeader = GetWindow(hTree, GW_CHILD))
        GetClientRect(hHeader, &header);
    const POINT ptTitleSet = {60, header.bottom + 8 + 2 * 18};
    Check(ClickToFocus(program, hTree, ptTitleSet), "a click on the title set's row gives the tree the focus");
    const std::vector<uint32_t> tree = WaitSettled(program, hTree);
    const HWND hMenuBar = program.Child(101);
    const std::vector<uint32_t> bar = WaitStill(program, hMenuBar);
    kxgui::InputScript().Key(VK_MENU).Send();
    Check(WaitBriefly([&] { return ScreenPixels(hMenuBar) != bar; }), "Alt highlights the menu bar's first button");
    const std::vector<uint32_t> first = WaitStill(program, hMenuBar);
    const std::vector<HWND> before = WindowsButTips(program);
    kxgui::InputScript().Key(VK_RIGHT).Send();
    Check(WaitBriefly([&] { return ScreenPixels(hMenuBar) != first; }), "Right moves the highlight");
    kxgui::InputScript().Key(VK_DOWN).Send();
    std::vector<HWND> menus;
    Check(WaitBriefly([&] { return !(menus = NewWindows(program, before)).empty(); }), "Down opens a menu");
    if (!menus.empty())
    {
        // the document button is the first button, the File menu's the
        // second, right of it
        RECT rcBar = {}, rcMenu = {};
        GetWindowRect(hMenuBar, &rcBar);
        GetWindowRect(menus[0], &rcMenu);
        Check(rcMenu.left >= rcBar.left + 20 && rcMenu.left < rcBar.left + 80,
              "the menu opens under the second button, File (at " + std::to_string(rcMenu.left - rcBar.left) + ")");
        ScreenShot("app_keys_file_menu.png");
    }
    for (int n = 0; n < 2; ++n)
    {
        kxgui::InputScript().Key(VK_ESCAPE).Send();
        WaitBriefly([&] { return NewWindows(program, before).empty(); }, 2000);
    }
    Check(NewWindows(program, before).empty(), "Escape twice closes the menu");
    Check(WaitBriefly([&] { return ScreenPixels(hTree) == tree; }), "the tree keeps its selection and look");

    // the menu round from File: Left opens the project window's system
    // menu, Left again the main window's; each reads as its window's own
    OpenMenus(program, "F");
    std::vector<MenuLine> systemMenus[2];
    for (std::vector<MenuLine>& lines : systemMenus)
    {
        const std::vector<HWND> was = NewWindows(program, before);
        kxgui::InputScript().Key(VK_LEFT).Send();
        std::vector<HWND> now;
        if (!WaitBriefly([&] { return !(now = NewWindows(program, before)).empty() && now != was; }))
            break;
        WaitStill(program, now.back());
        lines = ReadMenuLines(now.back());
    }
    ScreenShot("app_keys_frame_system_menu.png");
    for (int n = 0; n < 4 && !NewWindows(program, before).empty(); ++n)
    {
        kxgui::InputScript().Key(VK_ESCAPE).Send();
        WaitBriefly([&] { return NewWindows(program, before).empty(); }, 2000);
    }
    const std::vector<MenuLine>& child = systemMenus[0];
    const std::vector<MenuLine>& frame = systemMenus[1];
    // Restore, Move, Size, Minimize, Maximize, Close and what this platform
    // adds: a maximised window greys Move, Size and Maximize
    std::string greys;
    for (size_t n = 0; n < frame.size() && n < 6; ++n)
        greys += frame[n].bGrey ? 'g' : '-';
    Check(greys == "-gg-g-", "the main window's system menu greys Move, Size and Maximize (" + greys + ")");
    // "Close Alt+F4" has one character less than the project window's
    // "Close Ctrl+F4"
    const size_t nFrameClose = frame.size() > 5 ? frame[5].nGlyphs : 0;
    const size_t nChildClose = child.size() > 5 ? child[5].nGlyphs : 0;
    Check(nFrameClose > 0 && nFrameClose + 1 == nChildClose,
          "the main window's Close reads Alt+F4, the project window's Ctrl+F4 (" + std::to_string(nFrameClose) +
              " and " + std::to_string(nChildClose) + " characters)");

    // Shift+F10 and the menu key in each pane
    const auto contextKeys = [&](const std::string& pane)
    {
        Check(KeysOpenAMenu(program, [](kxgui::InputScript& k) { k.KeyDown(VK_SHIFT).Key(VK_F10).KeyUp(VK_SHIFT); }),
              "Shift+F10 opens a menu in the " + pane);
        Check(KeysOpenAMenu(program, [](kxgui::InputScript& k) { k.Key(VK_APPS); }),
              "the menu key opens a menu in the " + pane);
    };
    if (ClickToFocus(program, hTree, ptTitleSet))
        contextKeys("disc tree");
    if (Check(ClickToFocus(program, hStrip, POINT{30, 30}), "a click on a block gives the strip the focus"))
        contextKeys("block strip");
    const HWND hAudio = OnTop(program, kAudioTrackListId);
    const HWND hShownTracks = hAudio != nullptr ? hAudio : OnTop(program, kSubpictureTrackListId);
    for (const auto& list : {std::make_pair(kAudioTrackListId, "audio track list"),
                             std::make_pair(kSubpictureTrackListId, "sub-picture track list")})
    {
        const HWND hList = hShownTracks != nullptr ? ShowTabbedPane(program, hShownTracks, list.first) : nullptr;
        if (!Check(hList != nullptr, std::string("the ") + list.second + " shows"))
            continue;
        RECT rc = {};
        GetClientRect(hList, &rc);
        if (Check(ClickToFocus(program, hList, POINT{rc.right / 2, rc.bottom - 4}),
                  std::string("a click gives the ") + list.second + " the focus"))
            contextKeys(list.second);
    }
    program.Command(ID_VIEW_LOG);
    HWND hLog = nullptr;
    Check(WaitBriefly([&] { return (hLog = program.LogWindow()) != nullptr && IsWindowVisible(hLog); }),
          "View > Log shows the log");
    if (hLog != nullptr)
    {
        RECT rc = {};
        GetClientRect(hLog, &rc);
        if (Check(ClickToFocus(program, hLog, POINT{rc.right / 2, rc.bottom / 2}), "a click gives the log the focus"))
            contextKeys("log");
    }

    // the maximised main window stays where it is: Layout > Reset, a second
    // project opened
    RECT rcMain = {};
    GetWindowRect(program.MainWindow(), &rcMain);
    const auto mainStays = [&](const std::string& after)
    {
        RECT rc = {};
        const bool bStays = WaitBriefly(
            [&]
            {
                GetWindowRect(program.MainWindow(), &rc);
                return EqualRect(&rc, &rcMain) != FALSE;
            },
            2000);
        Check(bStays, "the main window stays in place after " + after + " (" + std::to_string(rc.left - rcMain.left) +
                          ", " + std::to_string(rc.top - rcMain.top) + ")");
    };
    program.Command(ID_LAYOUT_RESET);
    WaitSettled(program, program.MainWindow());
    mainStays("Layout > Reset");
    program.Command(ID_IMPORT_DVD);
    if (Check(program.SelectFolder("Select directory for DVD import"), "the second import folder is chosen") &&
        Check(program.WaitImport("project2"), "project2 is imported"))
    {
        WaitSettled(program, program.MainWindow());
        mainStays("opening a project");
    }
    program.Close();
}

// The merge dialog's status text for the two projects it offers first.
std::string MergeStatus(Program& program)
{
    program.Command(ID_MERGE_DVDS);
    HWND hDialog = nullptr;
    if (!Check(program.WaitUntil([&] { return (hDialog = program.Dialog("Select projects for merger")) != nullptr; }),
               "the merge dialog opens"))
        return std::string();
    char status[1024] = "";
    GetDlgItemTextA(hDialog, 1015, status, sizeof(status));
    PostMessageA(hDialog, WM_COMMAND, IDCANCEL, 0);
    program.WaitUntil([&] { return program.Dialog("Select projects for merger") == nullptr; });
    return status;
}

// Two projects of one disc merge without a stream warning until, in the
// second, the VMG menus' sub-picture track is deleted with the mouse (a
// right click on the track, "Delete tracks from selected" by its letter):
// the merge dialog then warns that the VMG streams differ.
void MergeStreams(Program& program, const std::string& work, const std::string& source)
{
    const std::string kWarning = "WARNING: Different VMG streams detected.";
    ResetRegistry(work + "\\export", source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    MaximiseMainWindow(program);
    SetForegroundWindow(program.MainWindow());
    program.Command(ID_IMPORT_DVD);
    if (!Check(program.SelectFolder("Select directory for DVD import"), "the second import folder is chosen") ||
        !Check(program.WaitImport("project2"), "project2 is imported"))
        return;
    const std::string before = MergeStatus(program);
    Check(!Contains(before, kWarning), "two projects of one disc: no stream warning (\"" + before + "\")");

    // the Video Manager, the row below the disc's in project2's tree
    const HWND hTree = ClickDiscRow(program);
    if (!Check(hTree != nullptr, "a click on the disc's row gives the tree the focus"))
        return;
    kxgui::InputScript().Key(VK_DOWN).Send();
    HWND hShown = nullptr;
    program.WaitUntil(
        [&]
        {
            hShown = OnTop(program, kSubpictureTrackListId);
            return hShown != nullptr || (hShown = OnTop(program, kAudioTrackListId)) != nullptr;
        });
    const HWND hList = hShown != nullptr ? ShowTabbedPane(program, hShown, kSubpictureTrackListId) : nullptr;
    if (!Check(hList != nullptr, "the Video Manager's sub-picture track list shows"))
        return;
    RECT header = {};
    if (HWND hHeader = GetWindow(hList, GW_CHILD))
        GetClientRect(hHeader, &header);
    const std::vector<uint32_t> tracks = WaitSettled(program, hList);
    const std::vector<HWND> shown = WindowsButTips(program);
    kxgui::Click(hList, POINT{40, header.bottom + 8}, true);
    if (!Check(WaitBriefly([&] { return !NewWindows(program, shown).empty(); }),
               "a right click on the first track opens its menu"))
        return;
    WaitMenuOpen(program, shown);
    ScreenShot("app_mergestreams_track_menu.png");
    MenuLetter(program, 'T', true);
    Check(program.WaitUntil([&] { return ScreenPixels(hList) != tracks; }), "the track list shows the deletion");
    WaitSettled(program, hList);
    ScreenShot("app_mergestreams_deleted.png");

    const std::string after = MergeStatus(program);
    Check(Contains(after, kWarning), "after the deletion the merge dialog warns (\"" + after + "\")");
    program.CloseAnswering("Save changes to project2?", IDNO);
}

// Whether the edit box, seen in the capture of the window around it at the
// rectangle given, shows a border on each of its four sides: in its outer
// two rings of pixels a line of one colour, clearly apart from the box's
// inside and from what lies just outside it.
bool ShowsBorder(const kxgui::PixelBuffer& shot, const RECT& rc)
{
    const auto apart = [](COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                   std::abs(GetBValue(a) - GetBValue(b)) >
               60;
    };
    // the side's pixels at an inset, its middle half: inward from (x, y)
    // along (dx, dy); the inside lies 4 pixels in along (ix, iy)
    const auto sideShows = [&](int x, int y, int dx, int dy, int ix, int iy, int length)
    {
        for (int nInset = 0; nInset < 2; ++nInset)
        {
            const int x0 = x + ix * nInset + dx * length / 4, y0 = y + iy * nInset + dy * length / 4;
            const COLORREF line = shot.At(x0, y0);
            bool bLine = true;
            for (int i = 0; i < length / 2 && bLine; ++i)
            {
                const int px = x0 + dx * i, py = y0 + dy * i;
                bLine = shot.At(px, py) == line &&
                        apart(line, shot.At(px + ix * (4 - nInset), py + iy * (4 - nInset))) &&
                        apart(line, shot.At(px - ix * (1 + nInset), py - iy * (1 + nInset)));
            }
            if (bLine)
                return true;
        }
        return false;
    };
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    return sideShows(rc.left, rc.top, 1, 0, 0, 1, cx) && sideShows(rc.left, rc.bottom - 1, 1, 0, 0, -1, cx) &&
           sideShows(rc.left, rc.top, 0, 1, 1, 0, cy) && sideShows(rc.right - 1, rc.top, 0, 1, -1, 0, cy);
}

// The Options dialog's edit boxes in each theme of the XP family, chosen
// through the View menu: on the Import/Export page a focused edit box and
// one without the focus (which the program's boxes draw as hovered) each
// show their border.
void Themes(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!program.StartOn(source, "project1"))
    {
        Check(false, "project1 is imported");
        return;
    }
    const struct
    {
        const char* letters;
        const char* name;
    } themes[] = {{"VTX", "officexp"}, {"VT3", "office2003"}, {"VT5", "studio2005"}};
    for (const auto& theme : themes)
    {
        const std::string name = theme.name;
        Menu(program, theme.letters);
        Menu(program, "TO");
        HWND hSheet = nullptr, hPage = nullptr;
        if (!Check(WaitBriefly(
                       [&]
                       {
                           if ((hSheet = program.Dialog("Kestrelux options")) == nullptr)
                               return false;
                           SendMessageA(hSheet, PSM_SETCURSEL, 0, 0);
                           hPage = reinterpret_cast<HWND>(SendMessageA(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                           return hPage != nullptr && IsWindowVisible(hPage) && GetDlgItem(hPage, 1009) != nullptr;
                       }),
                   name + ": Tools > Options opens the Import/Export page"))
            continue;
        const HWND hEdit = GetDlgItem(hPage, 1009);
        RECT rcClient = {};
        GetClientRect(hEdit, &rcClient);
        kxgui::Click(hEdit, POINT{rcClient.right / 2, rcClient.bottom / 2});
        const DWORD thread = GetWindowThreadProcessId(hSheet, nullptr);
        Check(WaitBriefly(
                  [&]
                  {
                      GUITHREADINFO info = {};
                      info.cbSize = sizeof info;
                      return GetGUIThreadInfo(thread, &info) && info.hwndFocus == hEdit;
                  }),
              name + ": a click gives the edit box the focus");
        kxgui::MoveMouseTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1});
        Check(program.WaitUntil([&] { return !PaintPending(hSheet); }),
              name + ": the options sheet paints all it shows");
        WaitStill(program, hSheet);
        const kxgui::PixelBuffer sheet = kxgui::CaptureScreen(hSheet, false);
        kxgui::SaveArtifact(sheet, "app_themes_" + name + "_options.png");
        RECT rcSheet = {};
        GetWindowRect(hSheet, &rcSheet);
        for (int nId : {1009, 1010})
        {
            RECT rc = {};
            GetWindowRect(GetDlgItem(hPage, nId), &rc);
            OffsetRect(&rc, -rcSheet.left, -rcSheet.top);
            Check(ShowsBorder(sheet, rc),
                  name + ": edit box " + std::to_string(nId) + (nId == 1009 ? " (focused)" : "") + " shows its border");
        }
        PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
        program.WaitUntil([&] { return program.Dialog("Kestrelux options") == nullptr; });
    }
    program.Close();
}

// ---- Export All with a project that fails ----

// The project window with the title, or null.
HWND FindProject(Program& program, const std::string& title)
{
    const HWND hClient = FindWindowExA(program.MainWindow(), nullptr, "MDIClient", nullptr);
    for (HWND h = hClient ? GetWindow(hClient, GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT))
        if (Program::Title(h) == title)
            return h;
    return nullptr;
}

// Makes the project window with the title the active one.
bool ActivateProject(Program& program, const std::string& title)
{
    const HWND hProject = FindProject(program, title);
    const HWND hClient = hProject ? GetParent(hProject) : nullptr;
    if (hClient == nullptr)
        return false;
    PostMessageA(hClient, WM_MDIACTIVATE, WPARAM(hProject), 0);
    return program.WaitUntil([&] { return HWND(SendMessageA(hClient, WM_MDIGETACTIVE, 0, 0)) == hProject; });
}

// Closes the project window with the title, answering No when it asks to
// save; false when it is still there.
bool CloseProject(Program& program, const std::string& title)
{
    const HWND hProject = FindProject(program, title);
    if (hProject == nullptr)
        return false;
    PostMessageA(hProject, WM_CLOSE, 0, 0);
    std::string text;
    program.WaitUntil([&] { return !IsWindow(hProject) || program.MessageBoxWindow(&text) != nullptr; });
    if (HWND hBox = program.MessageBoxWindow(&text))
    {
        if (text == "Save changes to " + title + "?")
            PostMessageA(hBox, WM_COMMAND, IDNO, 0);
        else
            std::printf("message box: %s\n", text.c_str());
    }
    return program.WaitUntil([&] { return !IsWindow(hProject); });
}

// Export All of three projects, the second a disc whose title VOB holds
// only zeros (WORK\zeros, which the calling script makes), so that its
// export fails. The third was exported alone before ("alone"). The first
// and the third are exported as they are alone, the log's last line names
// the second, and the third keeps the export Export All gave it as the one
// to update: once its first title block is hidden, Update export writes
// into it. A copy of that folder before the update is kept as "third"; the
// calling script compares and checks the folders.
void ExportAll(Program& program, const std::string& work, const std::string& source)
{
    const std::string zeros = work + "\\zeros\\VIDEO_TS";
    const std::string alone = work + "\\alone";
    const std::string all = work + "\\all";
    ResetRegistry(alone, source);
    // the block hidden before the update is exported, not bypassed
    SetSetting(kOptionsKey, "ABP", DWORD(0));
    CreateDirectoryA(alone.c_str(), nullptr);
    CreateDirectoryA(all.c_str(), nullptr);
    auto step = [](bool bOk, const std::string& what)
    {
        Check(bOk, what);
        return bOk;
    };
    if (!step(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    // the import's folder picker starts where the last import was: the
    // other folder comes as the shell hands it over
    ShellDdeClient client;
    const struct
    {
        const std::string& folder;
        const char* title;
    } imports[] = {{zeros, "project2"}, {source, "project3"}};
    for (const auto& import : imports)
        if (!step(client.Execute("[open(\"" + import.folder + "\")]") &&
                      program.WaitProject("Importing DVD ... ", import.title),
                  import.folder + " is imported as " + import.title))
            return;
    Menu(program, "FE");
    if (!step(program.SelectFolder("Select directory for DVD export") && program.WaitOperation("Exporting DVD ... "),
              "project3 is exported alone into alone"))
        return;

    // From project1, which has no export of its own: the folder picker
    // starts at the last export of any project
    SetSetting(kSettingsKey, "MF_ED", all);
    if (!step(ActivateProject(program, "project1"), "project1 is the active project"))
        return;
    Menu(program, "FL");
    if (!step(program.SelectFolder("Select parent directory for exporting all projects"),
              "File > Export All asks for the parent folder"))
        return;
    program.AnswerMessageBox("There were problems performing the operation. Please examine the log for details.", IDOK);
    Check(program.WaitUntil(
              [&]
              {
                  const HWND hMain = program.MainWindow();
                  return !program.ProgressWindow("Exporting DVD ... ") && hMain && !IsIconic(hMain);
              }),
          "Export All ends");
    Check(FileExists(all + "\\project1\\VIDEO_TS.IFO") && FileExists(all + "\\project3\\VIDEO_TS.IFO"),
          "project1 and project3 are exported whole");
    Check(!FileExists(all + "\\project2\\VIDEO_TS.IFO"), "project2 is not");
    const std::string log = program.LogText();
    if (FILE* f = std::fopen((work + "\\log-pane.txt").c_str(), "wb"))
    {
        std::fwrite(log.data(), 1, log.size(), f);
        std::fclose(f);
    }
    Check(Contains(log, "The project project2 was not exported to "), "the log says project2 was not exported");
    Check(!Contains(log, "The project project1 was not exported") &&
              !Contains(log, "The project project3 was not exported"),
          "the log says of no other project that it was not exported");
    Check(Contains(log, "1 of 3 projects were not exported: project2."), "the log's last line names project2");
    if (!step(CopyFolderFiles(all + "\\project3", work + "\\third"), "project3's export is copied to third"))
        return;

    // project3 alone in the frame: its tree and strip are the ones shown
    if (!step(CloseProject(program, "project1") && CloseProject(program, "project2"),
              "project1 and project2 are closed"))
        return;
    MaximiseMainWindow(program);
    const HWND hStrip = ShowFirstTitleSet(program);
    if (!step(hStrip != nullptr, "project3's title set shows its block strip"))
        return;
    if (!step(HideFirstBlock(program, hStrip), "Ctrl+H hides the first block"))
        return;
    if (!step(SendUntil(
                  program, [&] { SendAccelerator(program, 'U'); }, [&] { return ExportStarted(program, nullptr); }),
              "Ctrl+U updates the export Export All gave project3, without asking for a folder") ||
        !step(program.WaitOperation("Exporting DVD ... "), "the update is written"))
        return;
    program.Screenshot(program.MainWindow(), "app_exportall_main.png");
    program.CloseAnswering("Save changes to project3?", IDNO);
}

// ---- the cell preview ----

// The visible window with the id in the active project's window: other
// projects' windows stay visible behind it.
HWND ActiveProjectChild(Program& program, int nID)
{
    const HWND hClient = FindWindowExA(program.MainWindow(), nullptr, "MDIClient", nullptr);
    const HWND hActive = hClient != nullptr ? HWND(SendMessageA(hClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    struct Search
    {
        int nID;
        HWND found;
    } search{nID, nullptr};
    if (hActive != nullptr)
        EnumChildWindows(
            hActive,
            [](HWND h, LPARAM l) -> BOOL
            {
                auto* s = reinterpret_cast<Search*>(l);
                if (GetDlgCtrlID(h) != s->nID || !IsWindowVisible(h))
                    return TRUE;
                s->found = h;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The preview of the active project (the parent of its position slider).
HWND ActivePreview(Program& program)
{
    const HWND hSlider = ActiveProjectChild(program, kPreviewSliderId);
    return hSlider != nullptr ? GetParent(hSlider) : nullptr;
}

// A point in row n of a tree list (below its header; rows 18 pixels high).
POINT RowPoint(HWND hList, int nRow)
{
    RECT header = {};
    if (HWND hHeader = GetWindow(hList, GW_CHILD))
        GetClientRect(hHeader, &header);
    return POINT{60, header.bottom + 8 + nRow * 18};
}

// Selects title set n (from 1) in the disc tree with real input and answers
// the project's cell preview once its picture has settled, or null.
HWND ShowTitleSet(Program& program, int nTitleSet)
{
    HWND hTree = nullptr;
    if (!program.WaitUntil([&] { return (hTree = ActiveProjectChild(program, kDiscTreeId)) != nullptr; }) ||
        !ClickToFocus(program, hTree, RowPoint(hTree, 0)))
        return nullptr;
    Settle();
    kxgui::InputScript keys;
    for (int n = 0; n <= nTitleSet; ++n)
        keys.Key(VK_DOWN);
    keys.Send();
    HWND hPreview = nullptr;
    if (!program.WaitUntil([&] { return (hPreview = ActivePreview(program)) != nullptr; }))
        return nullptr;
    WaitSettled(program, hPreview);
    return hPreview;
}

// Starts the program on the named disc of the work folder (the import
// folder for later imports too), maximised, and answers the preview of
// project1's title set n, or null.
HWND StartPreviewing(Program& program, const std::string& work, const std::string& name, int nTitleSet)
{
    const std::string disc = work + "\\" + name + "\\VIDEO_TS";
    ResetRegistry("", disc);
    if (!Check(program.StartOn(disc, "project1"), "the program starts on " + name + ", imported as project1"))
        return nullptr;
    MaximiseMainWindow(program);
    SetForegroundWindow(program.MainWindow());
    return ShowTitleSet(program, nTitleSet);
}

// One text line of the preview's right-hand overlay (white on green, right
// aligned at the picture's top): its width and each pixel from its left end
// to the picture's right edge, 'w' for text, 'g' for the green behind it,
// '.' for anything else.
struct OverlayLine
{
    int nWidth = 0;
    std::string ink;
    bool operator==(const OverlayLine& other) const { return nWidth == other.nWidth && ink == other.ink; }
    bool operator!=(const OverlayLine& other) const { return !(*this == other); }
};

// The lines of the overlay as the screen shows them: the position, the
// VOBU, the audio stream and the sub-picture stream. Empty when the preview
// shows none.
std::vector<OverlayLine> ReadOverlay(HWND hPreview)
{
    kxgui::PixelBuffer px;
    RECT rc = {};
    GetClientRect(hPreview, &rc);
    px.width = rc.right;
    px.height = rc.bottom;
    px.pixels = ScreenPixels(hPreview);
    if (px.pixels.size() != size_t(px.width) * size_t(px.height))
        return {};
    const COLORREF green = RGB(0, 128, 0);
    const COLORREF white = RGB(255, 255, 255);
    const auto isLabel = [&](int x, int y)
    {
        const COLORREF c = px.At(x, y);
        return c == green || c == white;
    };
    // the right end: the rightmost green in the upper right quarter
    int nRight = -1;
    for (int y = 0; y < px.height / 2; ++y)
        for (int x = px.width - 1; x > px.width / 2 && x > nRight; --x)
            if (px.At(x, y) == green)
                nRight = x;
    if (nRight < 0)
        return {};
    // the first line ends in a blank; below it the right end is text or the
    // green behind it down to the last line's bottom
    int nTop = 0;
    while (nTop < px.height && px.At(nRight, nTop) != green)
        ++nTop;
    int nBottom = nTop;
    while (nBottom < px.height && isLabel(nRight, nBottom))
        ++nBottom;
    const int nLines = 4;
    const int nLineHeight = (nBottom - nTop) / nLines;
    std::vector<OverlayLine> lines;
    for (int k = 0; k < nLines && nLineHeight > 0; ++k)
    {
        // a line's green reaches as far left in each of its rows; a row
        // where the picture next to it is white or green reaches further
        std::vector<int> lefts;
        for (int y = nTop + k * nLineHeight; y < nTop + (k + 1) * nLineHeight; ++y)
        {
            int x = nRight;
            while (x > 0 && isLabel(x - 1, y))
                --x;
            lefts.push_back(x);
        }
        std::sort(lefts.begin(), lefts.end());
        const int nLeft = lefts[lefts.size() / 2];
        OverlayLine line;
        line.nWidth = nRight - nLeft + 1;
        for (int y = nTop + k * nLineHeight; y < nTop + (k + 1) * nLineHeight; ++y)
        {
            for (int x = nLeft; x <= nRight; ++x)
                line.ink += px.At(x, y) == white ? 'w' : px.At(x, y) == green ? 'g' : '.';
            line.ink += '|';
        }
        lines.push_back(line);
    }
    return lines;
}

std::string Describe(const std::vector<OverlayLine>& a, const std::vector<OverlayLine>& b)
{
    std::string text;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        text += " [" + std::to_string(a[i].nWidth) + "/" + std::to_string(b[i].nWidth) + " " +
                std::to_string(a[i].ink.size()) + "/" + std::to_string(b[i].ink.size()) + "]";
    if (a.size() == 4 && b.size() == 4)
        std::printf("%s\n%s\n", a[2].ink.c_str(), b[2].ink.c_str());
    return text;
}

// The overlay once the preview shows one and has painted what the last
// input changed; empty when none came.
std::vector<OverlayLine> SettledOverlay(Program& program, HWND hPreview)
{
    if (!program.WaitUntil([&] { return ReadOverlay(hPreview).size() == 4; }))
        return {};
    WaitSettled(program, hPreview);
    return ReadOverlay(hPreview);
}

// The streams the preview names are the project's own: two projects of the
// twovts disc, the first showing its second title set (LPCM and MPEG audio,
// a sub-picture stream), the second its first (AC-3, no sub-pictures). The
// second's overlay names its own streams while the first holds the process's
// player, "none" for sub-pictures, and no stream of a track once the track
// is deleted.
void PreviewStreams(Program& program, const std::string& work)
{
    const HWND hFirst = StartPreviewing(program, work, "twovts", 2);
    if (!Check(hFirst != nullptr, "project1 previews its second title set"))
        return;
    const std::vector<OverlayLine> first = SettledOverlay(program, hFirst);
    if (!Check(first.size() == 4, "project1's preview shows its overlay"))
        return;
    program.Screenshot(program.MainWindow(), "app_preview_project1.png");

    program.Command(ID_IMPORT_DVD);
    Check(program.SelectFolder("Select directory for DVD import"), "the second import folder is chosen");
    if (!Check(program.WaitImport("project2"), "project2 is imported"))
        return;
    const HWND hSecond = ShowTitleSet(program, 1);
    if (!Check(hSecond != nullptr && hSecond != hFirst, "project2 previews its first title set"))
        return;
    const std::vector<OverlayLine> second = SettledOverlay(program, hSecond);
    if (!Check(second.size() == 4, "project2's preview shows its overlay"))
        return;
    program.Screenshot(program.MainWindow(), "app_preview_project2.png");
    Check(second[2] != first[2], "project2 names its own audio stream (AC-3, not project1's LPCM)");
    // " subpicture: none " against " subpicture: {0xBD:0x20} "
    Check(second[3].nWidth + 10 < first[3].nWidth, "project2, without sub-pictures, names none (its line is " +
                                                       std::to_string(second[3].nWidth) + " pixels wide, project1's " +
                                                       std::to_string(first[3].nWidth) + ")");

    // project1 takes the player: its preview seeks to its end
    kxgui::InputScript().KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL).Send();
    if (!Check(program.WaitUntil([&] { return ActivePreview(program) == hFirst; }), "Ctrl+F6 shows project1"))
        return;
    WaitSettled(program, hFirst);
    kxgui::Click(GetDlgItem(hFirst, kPreviewGotoEndId), POINT{9, 9});
    WaitSettled(program, hFirst);
    kxgui::InputScript().KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL).Send();
    if (!Check(program.WaitUntil([&] { return ActivePreview(program) == hSecond; }), "Ctrl+F6 shows project2 again"))
        return;
    // F6 in project2's preview hides its overlay; once the focus has gone
    // to the disc tree the preview paints it again
    RECT rc = {};
    GetClientRect(hSecond, &rc);
    Check(ClickToFocus(program, hSecond, POINT{rc.right / 2, rc.bottom / 2}),
          "a click gives project2's preview the focus");
    kxgui::InputScript().Key(VK_F6).Send();
    Check(program.WaitUntil([&] { return ReadOverlay(hSecond).empty(); }), "F6 hides the overlay");
    // the title set's row again: the focus goes to the tree, the selection
    // stays
    const HWND hTree = ActiveProjectChild(program, kDiscTreeId);
    Check(ClickToFocus(program, hTree, RowPoint(hTree, 2)),
          "a click on the title set's row gives the disc tree the focus");
    Check(program.WaitUntil([&] { return !ReadOverlay(hSecond).empty(); }),
          "the overlay comes back once the focus left");
    const std::vector<OverlayLine> again = SettledOverlay(program, hSecond);
    program.Screenshot(program.MainWindow(), "app_preview_project2_again.png");
    Check(again.size() == 4 && again[2] == second[2] && again[3] == second[3],
          "while project1 holds the player, project2's overlay still names its own streams" + Describe(second, again));

    // the audio track deleted: the preview plays and names no stream of it
    const HWND hAudio = ActiveProjectChild(program, kAudioTrackListId);
    RECT rcAudio = {};
    GetWindowRect(hAudio, &rcAudio);
    const HWND hAt = WindowFromPoint(POINT{(rcAudio.left + rcAudio.right) / 2, (rcAudio.top + rcAudio.bottom) / 2});
    if (!Check(hAudio != nullptr && (hAt == hAudio || IsChild(hAudio, hAt)), "project2's audio tracks are shown"))
        return;
    const std::vector<HWND> before = WindowsButTips(program);
    kxgui::Click(hAudio, RowPoint(hAudio, 0), true);
    WaitMenuOpen(program, before);
    if (!Check(!NewWindows(program, before).empty(), "a right click on track 0 opens its menu"))
        return;
    MenuLetter(program, 'T', true);
    // the menu stood over the overlay
    Check(program.WaitUntil([&] { return NewWindows(program, before).empty(); }), "the menu closes");
    const std::vector<OverlayLine> deleted = SettledOverlay(program, hSecond);
    Check(deleted.size() == 4 && deleted[2] != second[2],
          "once its only audio track is deleted, project2's overlay names no stream of it" + Describe(second, deleted));
    program.Screenshot(program.MainWindow(), "app_preview_track_deleted.png");
    program.End();
}

// Fast-forward runs, the user right-clicks the picture and chooses "Cut from
// here": the scan stops where the menu opened, and the cut keeps the VOBUs up
// to that one.
void PreviewCut(Program& program, const std::string& work)
{
    const HWND hPreview = StartPreviewing(program, work, "vlong", 1);
    if (!Check(hPreview != nullptr, "the title set's cell shows in the preview"))
        return;
    const HWND hSlider = GetDlgItem(hPreview, kPreviewSliderId);
    const auto position = [&] { return int(SendMessageA(hSlider, SBM_GETPOS, 0, 0)); };
    const auto last = [&]
    {
        int nMin = 0, nMax = 0;
        SendMessageA(hSlider, SBM_GETRANGE, WPARAM(&nMin), LPARAM(&nMax));
        return nMax;
    };
    const int nLast = last();
    Check(nLast > 100, "the cell has many VOBUs (" + std::to_string(nLast + 1) + ")");
    kxgui::Click(GetDlgItem(hPreview, kPreviewFastForwardId), POINT{9, 9});
    if (!Check(program.WaitUntil([&] { return position() >= 9; }), "fast-forward moves the slider on"))
        return;
    RECT rc = {};
    GetClientRect(hPreview, &rc);
    const std::vector<HWND> before = WindowsButTips(program);
    kxgui::Click(hPreview, POINT{rc.right / 2, rc.bottom / 2}, true);
    WaitMenuOpen(program, before);
    if (!Check(!NewWindows(program, before).empty(), "a right click on the picture opens the cell menu"))
        return;
    const int nAt = position();
    // a scan step is 100 ms: in a second a scan would have gone on ten
    Check(!WaitBriefly([&] { return position() != nAt; }, 1000), "the scan stops where the menu opened (VOBU " +
                                                                     std::to_string(nAt + 1) + ", now " +
                                                                     std::to_string(position() + 1) + ")");
    program.Screenshot(program.MainWindow(), "app_preview_cut_menu.png");
    MenuLetter(program, 'F', true);
    Check(program.WaitUntil([&] { return last() != nLast; }), "\"Cut from here\" cuts the cell");
    Check(last() == nAt, "the cut keeps VOBUs 1 to " + std::to_string(nAt + 1) + " (the cell now ends at VOBU " +
                             std::to_string(last() + 1) + ")");
    program.Screenshot(program.MainWindow(), "app_preview_cut.png");
    program.End();
}

// ---- the layout reset ----

// The n-th control bar (1 the nearest) around a window.
HWND BarAround(HWND hWnd, int nNth)
{
    for (HWND h = GetParent(hWnd); h != nullptr; h = GetParent(h))
    {
        char cls[64] = "";
        GetClassNameA(h, cls, sizeof(cls));
        if (strcmp(cls, "Quorbis-ControlBar") == 0 && --nNth == 0)
            return h;
    }
    return nullptr;
}

// The screen point of a pane's caption button: the pane answers its hit
// test there with HTMINBUTTON. The caption runs across the pane's top,
// above its client area.
bool CaptionButtonPoint(HWND hBar, POINT* pScreen)
{
    RECT rcWindow = {}, rcClient = {};
    GetWindowRect(hBar, &rcWindow);
    GetClientRect(hBar, &rcClient);
    MapWindowPoints(hBar, nullptr, reinterpret_cast<POINT*>(&rcClient), 2);
    for (int y = rcWindow.top + 2; y < rcClient.top; y += 2)
        for (int x = rcWindow.right - 2; x > rcWindow.left; x -= 2)
        {
            DWORD_PTR nHit = 0;
            if (SendMessageTimeoutA(hBar, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &nHit) &&
                nHit == HTMINBUTTON)
            {
                *pScreen = POINT{x, y};
                return true;
            }
        }
    return false;
}

// Whether the window's caption shows the active caption's colours: along
// its middle row, more pixels lie nearer the colour the active caption has
// there (its gradient from COLOR_ACTIVECAPTION to
// COLOR_GRADIENTACTIVECAPTION) than the inactive one's.
bool CaptionDrawnActive(HWND hWnd)
{
    TITLEBARINFO info = {};
    info.cbSize = sizeof info;
    if (!GetTitleBarInfo(hWnd, &info))
        return false;
    const RECT& rc = info.rcTitleBar;
    const int width = rc.right - rc.left;
    if (width <= 0)
        return false;
    BOOL bGradient = FALSE;
    SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &bGradient, 0);
    const auto at = [&](int nFrom, int nTo, int x)
    {
        const COLORREF a = GetSysColor(nFrom);
        const COLORREF b = bGradient ? GetSysColor(nTo) : a;
        const auto mix = [&](int ca, int cb) { return ca + (cb - ca) * x / width; };
        return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
    };
    const auto distance = [](COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    kxgui::DibCanvas canvas(width, 1);
    HDC hScreen = GetDC(nullptr);
    BitBlt(canvas.Dc(), 0, 0, width, 1, hScreen, rc.left, (rc.top + rc.bottom) / 2, SRCCOPY);
    ReleaseDC(nullptr, hScreen);
    const kxgui::PixelBuffer row = canvas.Pixels();
    int nActive = 0, nInactive = 0;
    for (int x = 0; x < width; ++x)
    {
        const int dActive = distance(row.At(x, 0), at(COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, x));
        const int dInactive = distance(row.At(x, 0), at(COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION, x));
        nActive += dActive < dInactive;
        nInactive += dInactive < dActive;
    }
    return nActive > nInactive;
}

// A title set's track panes (Video, SubPicture Tracks and Audio Tracks, one
// tabbed group at the right of the project window) auto-hidden by the
// group's caption button, then Layout > Reset from the menu bar, all with
// real input: the three panes are docked again as at first start, each list
// takes a click, and the main window's caption shows it active.
void LayoutReset(Program& program, const std::string& work, const std::string& source)
{
    ResetRegistry(work + "\\export", source);
    // menus open at once, so that the letters reach the open popup
    SetSetting(kSettingsKey, "MF_MA", DWORD(0));
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    const HWND hMain = program.MainWindow();
    const HWND hStrip = ShowFirstTitleSet(program);
    if (!Check(hStrip != nullptr, "the title set shows its block strip"))
        return;
    WaitSettled(program, hMain);
    HWND hAudio = OnTop(program, kAudioTrackListId);
    const HWND hGroup = hAudio != nullptr ? BarAround(hAudio, 2) : nullptr;
    if (!Check(hGroup != nullptr, "the Audio Tracks pane is in front in its tabbed group"))
        return;
    RECT rcGroup = {};
    GetWindowRect(hGroup, &rcGroup);
    ScreenShot("app_layout_first.png");

    POINT ptPin = {};
    if (!Check(CaptionButtonPoint(hGroup, &ptPin), "the group's caption shows its auto-hide button"))
        return;
    kxgui::Activate(hMain);
    const auto pinned = [&] { return !IsWindowVisible(hAudio) && !IsWindowVisible(hGroup); };
    // arriving from elsewhere: a button only takes a press it hovers; on a
    // busy machine a click that met the button before it was ready is
    // given again
    for (int nTry = 0; nTry < 3 && !pinned(); ++nTry)
    {
        kxgui::InputScript()
            .MoveTo(GetDesktopWindow(), POINT{ptPin.x - 60, ptPin.y})
            .MoveTo(GetDesktopWindow(), ptPin)
            .ButtonDown()
            .ButtonUp()
            .Send();
        WaitBriefly(pinned, 10000);
    }
    if (!Check(program.WaitUntil(pinned), "a click on the auto-hide button moves the track panes to the frame's side"))
        return;
    // off the strip, so that no pane slides out over what comes next
    kxgui::MoveMouseTo(POINT{(rcGroup.left + rcGroup.right) / 2 - 300, (rcGroup.top + rcGroup.bottom) / 2});
    WaitSettled(program, hMain);
    ScreenShot("app_layout_auto_hidden.png");

    // View > Layout > Reset, the first item of the Layout menu
    Menu(program, "V");
    const std::vector<HWND> viewOpen = WindowsButTips(program);
    MenuLetter(program, 'A', false);
    Check(WindowsButTips(program).size() > viewOpen.size(), "View > Layout opens its menu");
    ScreenShot("app_layout_menu.png");
    MenuLetter(program, '\r', true);
    Check(program.WaitUntil([&] { return (hAudio = OnTop(program, kAudioTrackListId)) != nullptr; }),
          "after Layout > Reset the Audio Tracks pane is shown, in front of its group");
    WaitSettled(program, hMain);
    const HWND hNewGroup = hAudio != nullptr ? BarAround(hAudio, 2) : nullptr;
    RECT rcNewGroup = {};
    if (hNewGroup != nullptr)
        GetWindowRect(hNewGroup, &rcNewGroup);
    Check(hNewGroup != nullptr && EqualRect(&rcNewGroup, &rcGroup),
          "the track panes' group is docked where it was at first start (now " + RectText(rcNewGroup) + ", at first " +
              RectText(rcGroup) + ")");
    Check(WaitBriefly([&] { return GetForegroundWindow() == hMain && CaptionDrawnActive(hMain); }),
          "the main window is in front and its caption is drawn active");
    ScreenShot("app_layout_reset.png");

    const struct
    {
        int nID;
        const char* pszName;
    } lists[] = {{kAudioTrackListId, "audio track list"},
                 {kSubpictureTrackListId, "sub-picture track list"},
                 {kVideoInfoListId, "video information list"}};
    for (const auto& list : lists)
    {
        // the group's page in front leads to its tab strip
        HWND hShown = nullptr;
        for (const auto& other : lists)
            hShown = hShown != nullptr ? hShown : OnTop(program, other.nID);
        const HWND hList = hShown != nullptr ? ShowTabbedPane(program, hShown, list.nID) : nullptr;
        if (!Check(hList != nullptr, std::string("the ") + list.pszName + " shows in the group"))
            continue;
        RECT rc = {};
        GetClientRect(hList, &rc);
        Check(ClickToFocus(program, hList, POINT{rc.right / 2, rc.bottom - 4}),
              std::string("a click gives the ") + list.pszName + " the focus");
    }
    Check(CaptionDrawnActive(hMain), "the main window's caption stays active");
    program.Close();
}

// The list of a file dialog, shown; the dialog makes it again for each
// folder, so it is found anew each time.
HWND FileDialogList(HWND hDialog)
{
    HWND hList = nullptr;
    EnumChildWindows(
        hDialog,
        [](HWND h, LPARAM l) -> BOOL
        {
            char cls[64] = "";
            GetClassNameA(h, cls, sizeof(cls));
            if (_stricmp(cls, WC_LISTVIEWA) != 0 || !IsWindowVisible(h))
                return TRUE;
            *reinterpret_cast<HWND*>(l) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&hList));
    return hList;
}

// The export's folder chooser opens in an empty folder of its own; the user
// clicks into the list, goes up with Backspace and clicks "Select": the
// "Folder name" field shows the parent, and the disc is written there, not
// into the folder left.
void FolderBack(Program& program, const std::string& work, const std::string& source)
{
    const std::string outer = work + "\\outer";
    const std::string inner = outer + "\\inner";
    CreateDirectoryA(outer.c_str(), nullptr);
    CreateDirectoryA(inner.c_str(), nullptr);
    ResetRegistry(inner, "");
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    const char* title = "Select directory for DVD export";
    Menu(program, "FE");
    HWND hPicker = nullptr;
    if (!Check(program.WaitUntil([&] { return (hPicker = program.Dialog(title)) != nullptr; }),
               "File > Export DVD opens the folder chooser"))
        return;
    const auto items = [&]
    {
        const HWND hList = FileDialogList(hPicker);
        return hList ? int(SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0)) : -1;
    };
    const auto field = [&]
    {
        char text[MAX_PATH * 2] = "";
        GetDlgItemTextA(hPicker, 102, text, sizeof(text));
        return std::string(text);
    };
    if (!Check(program.WaitUntil([&] { return items() == 0 && kxgui::Activate(hPicker); }),
               "the chooser is in front, showing the empty folder inner"))
        return;
    Check(_stricmp(field().c_str(), inner.c_str()) == 0, "the field reads " + inner + " (it reads " + field() + ")");
    const HWND hList = FileDialogList(hPicker);
    RECT rc = {};
    GetClientRect(hList, &rc);
    kxgui::InputScript().Click(hList, POINT{rc.right / 2, rc.bottom / 2}).Key(VK_BACK).Send();
    if (!Check(program.WaitUntil([&] { return items() == 1; }), "Backspace shows the folder outer, holding inner"))
        return;
    Check(program.WaitUntil([&] { return _stricmp(field().c_str(), outer.c_str()) == 0; }),
          "the field follows to " + outer + " (it reads " + field() + ")");
    const HWND hSelect = GetDlgItem(hPicker, IDOK);
    GetClientRect(hSelect, &rc);
    kxgui::Activate(hPicker);
    kxgui::InputScript().Click(hSelect, POINT{rc.right / 2, rc.bottom / 2}).Send();
    Check(program.WaitUntil([&] { return program.Dialog(title) == nullptr; }), "a click on Select closes the chooser");
    Check(program.WaitOperation("Exporting DVD ... "), "the export runs");
    Check(FileExists(outer + "\\VIDEO_TS.IFO") && FileExists(outer + "\\VIDEO_TS.BUP"),
          "the export went into outer, the folder shown");
    Check(!FileExists(inner + "\\VIDEO_TS.IFO"), "nothing was written into inner, the folder left");
    program.Close();
}
// ---- the switch benchmark ----

// Milliseconds on the performance counter, which under Wine counts the
// system's CLOCK_MONOTONIC_RAW in 100 ns units, as kx_screen_watch writes
// its times.
double NowMs()
{
    static const double frequency = []
    {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / frequency;
}

// When the screen last showed something new, in NowMs: the time that
// kx_screen_watch (tests/bench), looking at the X screen from outside Wine,
// keeps in the file. -1 before its first look.
double LastScreenChangeMs(const std::string& file)
{
    char text[32] = "";
    const HANDLE hFile =
        CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return -1;
    DWORD read = 0;
    ReadFile(hFile, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(hFile);
    const long long ticks = std::atoll(text);
    return ticks > 0 ? double(ticks) / 10000.0 : -1;
}

// How long the screen must stay as it is, with nothing left to paint in the
// frame, before a switch counts as done.
const double kStillMs = 1500;

// Milliseconds from `start` to the screen's last change after it: once the
// switch is `done`, the screen has not changed for kStillMs and the frame
// has nothing left to paint. -1 when that does not come within kPatienceMs.
double MsToStillScreen(const std::string& watch, HWND hFrame, double start, const std::function<bool()>& done)
{
    for (;;)
    {
        const double now = NowMs();
        const double last = std::max(start, LastScreenChangeMs(watch));
        if (now - start > kPatienceMs)
            return -1;
        if (now - last >= kStillMs && done() && !PaintPending(hFrame))
            return last - start;
        Sleep(10);
    }
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// An MDI frame's active child.
HWND ActiveMdiChild(HWND hFrame)
{
    return HWND(SendMessageA(FindWindowExA(hFrame, nullptr, "MDIClient", nullptr), WM_MDIGETACTIVE, 0, 0));
}

// The benchmark of switching between maximised projects
// (tests/bench/kx_switch_bench.sh), never a test:
//
//   kx_app_driver switch PROGRAM WORK_FOLDER SOURCE_FOLDER PLAIN_MDI TURNS
//
// The source imported three times (the first on the command line, the
// others over DDE), the projects maximised in the maximised main window;
// beside it PLAIN_MDI (kx_plain_mdi.exe), a plain MDI program of the
// framework with two maximised children. Each turn times, from the keys or
// the click to the last change the screen shows: Ctrl+F6 in the plain
// program, Ctrl+F6 in Kestrelux, and a click on the tab of Kestrelux's next
// project, each with its window brought to the front and the screen still
// before. The screen is watched by kx_screen_watch, which the calling
// script starts on the program's display with WORK_FOLDER\screen.txt.
// Prints each turn, then the medians and their ratios to the plain
// program's switch.
void SwitchBench(Program& program, const std::string& work, const std::string& source, const std::string& plainExe,
                 int nTurns)
{
    ResetRegistry(work, "");
    if (!Check(program.StartOn(source, "project1"), "the program starts on the source, imported as project1"))
        return;
    {
        ShellDdeClient client;
        for (int i = 2; i <= 3; ++i)
        {
            const std::string title = "project" + std::to_string(i);
            if (!Check(client.Execute("[open(\"" + source + "\")]") && program.WaitProject("Importing DVD ... ", title),
                       "the running program imports the source again as " + title))
                return;
        }
    }
    MaximiseMainWindow(program);
    const HWND hMain = program.MainWindow();
    const HWND hClient = FindWindowExA(hMain, nullptr, "MDIClient", nullptr);
    if (!IsZoomed(ActiveMdiChild(hMain)))
        PostMessageA(hClient, WM_MDIMAXIMIZE, WPARAM(ActiveMdiChild(hMain)), 0);
    if (!Check(IsZoomed(hMain) && program.WaitUntil([&] { return IsZoomed(ActiveMdiChild(hMain)) != FALSE; }),
               "three projects maximised in the maximised main window"))
        return;
    HWND hTabs = nullptr;
    for (HWND h = GetWindow(hMain, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
    {
        char cls[64] = "";
        GetClassNameA(h, cls, sizeof(cls));
        if (strcmp(cls, "Quorbis-TabWindow") == 0 && GetDlgCtrlID(h) == 32814 && IsWindowVisible(h))
            hTabs = h;
    }
    if (!Check(hTabs != nullptr, "the project tabs show"))
        return;
    const std::string watch = work + "\\screen.txt";
    if (!Check(program.WaitUntil([&] { return LastScreenChangeMs(watch) > 0; }), "kx_screen_watch looks at the screen"))
        return;

    Program plain(plainExe, work);
    HWND hPlain = nullptr;
    if (!Check(plain.Launch("") && plain.WaitUntil(
                                       [&]
                                       {
                                           for (HWND h : plain.TopWindows())
                                               if (Program::Title(h).rfind("KxFrameTest", 0) == 0)
                                                   hPlain = h;
                                           return hPlain != nullptr && IsZoomed(ActiveMdiChild(hPlain));
                                       }),
               "the plain MDI program shows two maximised children"))
        return;

    const POINT away = {GetSystemMetrics(SM_CXSCREEN) / 2, 8};
    // Brings the frame to the front and waits until the screen is still.
    const auto front = [&](HWND hFrame)
    {
        kxgui::MoveMouseTo(away);
        kxgui::Activate(hFrame);
        MsToStillScreen(watch, hFrame, NowMs(), [&] { return GetForegroundWindow() == hFrame && !IsIconic(hFrame); });
    };
    // Times one switch of the frame's active child started by `act`.
    const auto time = [&](HWND hFrame, const std::function<void()>& act)
    {
        const HWND hBefore = ActiveMdiChild(hFrame);
        const double start = NowMs();
        act();
        return MsToStillScreen(watch, hFrame, start,
                               [&]
                               {
                                   const HWND hActive = ActiveMdiChild(hFrame);
                                   return hActive != hBefore && IsZoomed(hActive) &&
                                          Program::Title(hFrame).find("[" + Program::Title(hActive) + "]") !=
                                              std::string::npos;
                               });
    };

    // Where each project's tab is: clicks along the strip, each once the
    // screen is still.
    std::vector<std::pair<HWND, POINT>> tabs;
    front(hMain);
    RECT rcTabs = {};
    GetClientRect(hTabs, &rcTabs);
    for (int x = 8; x < rcTabs.right && tabs.size() < 3; x += 24)
    {
        const POINT at = {x, rcTabs.bottom / 2};
        kxgui::Click(hTabs, at);
        MsToStillScreen(watch, hMain, NowMs(), [] { return true; });
        const HWND hActive = ActiveMdiChild(hMain);
        if (std::none_of(tabs.begin(), tabs.end(), [&](const auto& tab) { return tab.first == hActive; }))
            tabs.push_back({hActive, at});
    }
    if (!Check(tabs.size() == 3, "each project's tab is found on the strip"))
        return;

    std::vector<double> plainKeys, keys, clicks;
    for (int turn = 1; turn <= nTurns; ++turn)
    {
        front(hPlain);
        const double msPlain = time(hPlain, [] { SendKeyWith(VK_F6, true, false); });
        front(hMain);
        const double msKeys = time(hMain, [] { SendKeyWith(VK_F6, true, false); });
        front(hMain);
        size_t next = 0;
        while (next < tabs.size() && tabs[next].first != ActiveMdiChild(hMain))
            ++next;
        const POINT at = tabs[(next + 1) % tabs.size()].second;
        const double msClick = time(hMain, [&] { kxgui::Click(hTabs, at); });
        std::printf("turn %d: plain MDI Ctrl+F6 %.0f ms, Kestrelux Ctrl+F6 %.0f ms, Kestrelux tab click %.0f ms\n",
                    turn, msPlain, msKeys, msClick);
        std::fflush(stdout);
        if (!Check(msPlain >= 0 && msKeys >= 0 && msClick >= 0, "each switch of the turn came to a still screen"))
            return;
        plainKeys.push_back(msPlain);
        keys.push_back(msKeys);
        clicks.push_back(msClick);
    }
    const double plainMedian = Median(plainKeys), keysMedian = Median(keys), clicksMedian = Median(clicks);
    std::printf("medians of %d: plain MDI Ctrl+F6 %.0f ms; Kestrelux Ctrl+F6 %.0f ms (%.1f times the plain "
                "switch); Kestrelux tab click %.0f ms (%.1f times)\n",
                nTurns, plainMedian, keysMedian, keysMedian / std::max(plainMedian, 1.0), clicksMedian,
                clicksMedian / std::max(plainMedian, 1.0));
    plain.End();
    program.Close();
}

} // namespace

// ---- long operations: the progress window and the timings ----

// The progress window's Cancel and Pause buttons.
const int kProgressCancelId = 10;
const int kProgressPauseId = 13;

// The bytes of a folder's files, as other programs see them now.
long long FolderBytes(const std::string& folder)
{
    long long n = 0;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            n += (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    while (FindNextFileA(h, &data));
    FindClose(h);
    return n;
}

std::string ItemText(HWND hDialog, int nID)
{
    char text[256] = "";
    GetDlgItemTextA(hDialog, nID, text, sizeof text);
    return text;
}

// A click in the middle of a dialog's item, as a user gives it.
bool ClickItem(HWND hDialog, int nID)
{
    const HWND hItem = GetDlgItem(hDialog, nID);
    RECT rc;
    if (hItem == nullptr || !IsWindowVisible(hItem) || !GetClientRect(hItem, &rc))
        return false;
    kxgui::Click(hItem, POINT{rc.right / 2, rc.bottom / 2});
    return true;
}

// The progress window of the running export, once it shows.
HWND ShownProgress(Program& program, const char* caption)
{
    HWND hProgress = nullptr;
    program.WaitUntil(
        [&]
        {
            hProgress = program.ProgressWindow(caption);
            return (hProgress != nullptr && IsWindowVisible(hProgress)) || program.MessageBoxWindow() != nullptr;
        });
    return hProgress != nullptr && IsWindowVisible(hProgress) ? hProgress : nullptr;
}

// Opens a folder picker with the accelerator's key (Ctrl and the key) and
// answers it with a click on its Select button; the time of the click, or
// 0 when the picker did not come or go.
DWORD ChooseFolderWithKeys(Program& program, WORD key, const char* picker)
{
    HWND hPicker = nullptr;
    if (!SendUntil(
            program, [&] { SendAccelerator(program, key); },
            [&] { return (hPicker = program.Dialog(picker)) != nullptr; }) ||
        !kxgui::Activate(hPicker))
        return 0;
    // a click the picker took before it was ready to answer is given again
    const DWORD clicked = GetTickCount();
    if (!SendUntil(
            program, [&] { ClickItem(hPicker, IDOK); }, [&] { return !IsWindow(hPicker); }))
        return 0;
    return clicked;
}

// How long the button's text took to change to the text after a click,
// or -1 when it did not within a few seconds.
long ButtonAnswer(HWND hDialog, int nID, const std::string& text)
{
    const DWORD clicked = GetTickCount();
    if (!ClickItem(hDialog, nID) || !WaitBriefly([&] { return ItemText(hDialog, nID) == text; }))
        return -1;
    return long(GetTickCount() - clicked);
}

// Ends once the cancelled export's progress window went and the main
// window is back, with the message box a failed export shows answered.
bool WaitCancelled(Program& program, int nCancels)
{
    auto count = [](const std::string& log)
    {
        int n = 0;
        for (size_t at = log.find("Operation canceled."); at != std::string::npos;
             at = log.find("Operation canceled.", at + 1))
            ++n;
        return n;
    };
    std::string text;
    const bool bGone = WaitBriefly(
        [&]
        {
            const HWND hMain = program.MainWindow();
            return program.MessageBoxWindow(&text) != nullptr ||
                   (!program.ProgressWindow("Exporting DVD ... ") && hMain && !IsIconic(hMain));
        },
        10000);
    if (!text.empty())
        std::printf("message box: %s\n", text.c_str());
    return bGone && text.empty() && count(program.LogText()) == nCancels;
}

// Real input on the progress window of the export of a disc of more than a
// gigabyte (the calling script makes it): Pause, clicked as soon as the
// window shows, holds the export until Resume; Cancel ends it while it
// writes; Escape ends the next one. Each answer comes within the waits'
// bounds; how long it took is printed.
void Progress(Program& program, const std::string& work, const std::string& source)
{
    const std::string first = work + "\\export1";
    const std::string second = work + "\\export2";
    ResetRegistry(first, "");
    CreateDirectoryA(first.c_str(), nullptr);
    CreateDirectoryA(second.c_str(), nullptr);
    auto step = [](bool bOk, const std::string& what)
    {
        Check(bOk, what);
        return bOk;
    };
    if (!step(program.StartOn(source, "project1"), "the program starts on the large disc, imported as project1") ||
        !step(ChooseFolderWithKeys(program, 'E', "Select directory for DVD export") != 0,
              "Ctrl+E and a click on Select start the export"))
        return;
    HWND hProgress = ShownProgress(program, "Exporting DVD ... ");
    if (!step(hProgress != nullptr, "the progress window shows"))
        return;
    const long pauseMs = ButtonAnswer(hProgress, kProgressPauseId, " Resume ");
    if (!step(pauseMs >= 0, "a click on Pause pauses the export (the button reads \" Resume \" after " +
                                std::to_string(pauseMs) + " ms)"))
        return;
    // While paused the export neither moves on nor writes: over a second and
    // a half, three of the paused window's looks at its messages. The writer
    // holds each VOBU until the sectors its navigation points at (minutes
    // ahead) have come, so the caption's percentage shows the export's
    // course long before its files grow.
    const long long held = FolderBytes(first);
    const std::string caption = Program::Title(hProgress);
    bool bHeld = true;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 1500 && bHeld; Sleep(50))
        bHeld = FolderBytes(first) == held && Program::Title(hProgress) == caption && IsWindowVisible(hProgress);
    if (!step(bHeld, "the paused export holds at " + std::to_string(held) + " bytes, \"" + caption + "\""))
        return;
    Check(!kxgui::SaveArtifact(kxgui::CaptureScreen(hProgress, false), "app_progress_paused.png").empty(),
          "screenshot app_progress_paused.png");
    const long resumeMs = ButtonAnswer(hProgress, kProgressPauseId, " Pause ");
    if (!step(resumeMs >= 0,
              "a click on Resume goes on (the button reads \" Pause \" after " + std::to_string(resumeMs) + " ms)") ||
        !step(WaitBriefly([&] { return Program::Title(hProgress) != caption || FolderBytes(first) > held; }),
              "the export goes on"))
        return;
    const DWORD cancelled = GetTickCount();
    if (!step(ClickItem(hProgress, kProgressCancelId) && WaitBriefly([&] { return !IsWindowVisible(hProgress); }),
              "a click on Cancel hides the progress window") ||
        !step(WaitCancelled(program, 1),
              "the export ends cancelled, after " + std::to_string(GetTickCount() - cancelled) + " ms, and says so"))
        return;
    const long long written = FolderBytes(first);
    Check(written < FolderBytes(source) / 2,
          "the cancelled export stopped early (" + std::to_string(written) + " bytes)");

    // Escape, once the progress window is in front
    SetSetting(kSettingsKey, "MF_ED", second);
    if (!step(ChooseFolderWithKeys(program, 'E', "Select directory for DVD export") != 0, "the second export starts") ||
        !step((hProgress = ShownProgress(program, "Exporting DVD ... ")) != nullptr, "its progress window shows") ||
        !step(WaitBriefly([&] { return GetForegroundWindow() == hProgress; }),
              "the progress window comes to the front"))
        return;
    const DWORD escaped = GetTickCount();
    kxgui::InputScript().Key(VK_ESCAPE).Send();
    if (!step(WaitBriefly([&] { return !IsWindowVisible(hProgress); }), "Escape hides the progress window") ||
        !step(WaitCancelled(program, 2),
              "the export ends cancelled, after " + std::to_string(GetTickCount() - escaped) + " ms, and says so"))
        return;
    Check(FolderBytes(second) < FolderBytes(source) / 2,
          "the export stopped by Escape stopped early (" + std::to_string(FolderBytes(second)) + " bytes)");
    program.Close();
}

// Waits, asking the system as little as it can, until the progress window
// with the caption has come and gone: the program under measure shares the
// processors with this one. An operation too short for the window to be
// seen has ended when it shows what it leaves (over). The window may stay
// up for minutes: a build that asks the system for its messages at every
// sector exports a gigabyte in a minute and more on a busy machine.
bool WaitOperationWindow(Program& program, const char* caption, const std::function<bool()>& over)
{
    const DWORD kOperationMs = 900000;
    HWND hProgress = nullptr;
    if (!program.WaitUntil([&] { return (hProgress = program.ProgressWindow(caption)) != nullptr || over(); }))
        return false;
    for (const DWORD start = GetTickCount(); hProgress != nullptr && IsWindow(hProgress); Sleep(20))
        if (GetTickCount() - start > kOperationMs)
        {
            std::printf("  (the window \"%s\" still shows after %lu ms)\n", caption, GetTickCount() - start);
            return false;
        }
    return true;
}

// The timings of the export benchmark (tests/bench/kx_gui_export_bench.sh),
// never a test: the program started alone imports the source with Ctrl+I,
// exports it into OUT with Ctrl+E, saves it as a project (Ctrl+S), closes
// it and opens the project again (Ctrl+O). Each folder picker is answered
// with a click on Select, and each operation timed from that click (from
// the file dialog's Enter for the project) until its progress window went.
// Prints "import seconds: S", "export seconds: S", "save seconds: S" and
// "load seconds: S".
void ExportBench(Program& program, const std::string& work, const std::string& source, const std::string& out)
{
    const std::string project = work + "\\bench.kxp";
    ResetRegistry(out, source);
    DeleteFileA(project.c_str());
    // times the operation from start until its progress window went, then
    // waits for what it leaves (done); over says it is over at a glance
    auto timed = [&](const char* what, DWORD start, const char* caption, const std::function<bool()>& over,
                     const std::function<bool()>& done)
    {
        const bool bGone = start != 0 && WaitOperationWindow(program, caption, over);
        const DWORD end = GetTickCount();
        const bool bOk = Check(bGone && done(), std::string("the ") + what + " runs");
        if (bOk)
            std::printf("%s seconds: %.3f\n", what, (end - start) / 1000.0);
        std::fflush(stdout);
        return bOk;
    };
    if (!Check(program.Start(""), "the program starts"))
        return;
    DWORD start = ChooseFolderWithKeys(program, 'I', "Select directory for DVD import");
    // a project window with the title and no progress window
    auto shows = [&](const char* caption, const char* title) {
        return [&program, caption, title]
        { return !program.ProgressWindow(caption) && program.HasProjectWindow(title); };
    };
    // the import's window has gone: its project window shows, and no message
    if (!timed("import", start, "Importing DVD ... ", shows("Importing DVD ... ", "project1"),
               [&] { return program.WaitProject("Importing DVD ... ", "project1"); }))
        return;
    start = ChooseFolderWithKeys(program, 'E', "Select directory for DVD export");
    // the export's window lasts: it is waited for
    if (!timed(
            "export", start, "Exporting DVD ... ", [] { return false; },
            [&]
            {
                return program.WaitUntil(
                           [&]
                           {
                               const HWND hMain = program.MainWindow();
                               return program.MessageBoxWindow() || (hMain && !IsIconic(hMain));
                           }) &&
                       !program.MessageBoxWindow();
            }))
        return;
    // the project's name typed into the file dialog, and Enter
    auto answerFile = [&]
    {
        HWND hDialog = nullptr;
        if (!program.WaitUntil([&] { return (hDialog = program.FileDialog()) != nullptr; }) ||
            !kxgui::Activate(hDialog))
            return DWORD(0);
        for (int nID : {kFileNameCombo, kFileNameEdit})
            if (HWND hBox = GetDlgItem(hDialog, nID))
                SendMessageA(hBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(project.c_str()));
        const DWORD pressed = GetTickCount();
        kxgui::InputScript().Key(VK_RETURN).Send();
        return program.WaitUntil([&] { return !IsWindow(hDialog); }) ? pressed : DWORD(0);
    };
    SendAccelerator(program, 'S');
    start = answerFile();
    if (!timed("save", start, "Saving project ... ", shows("Saving project ... ", "bench.kxp"),
               [&] { return program.WaitProject("Saving project ... ", "bench.kxp"); }))
        return;
    Menu(program, "FC");
    if (!Check(program.WaitUntil([&] { return program.ProjectWindows().empty(); }), "File > Close closes it"))
        return;
    SendAccelerator(program, 'O');
    start = answerFile();
    if (!timed("load", start, "Reading project ... ", shows("Reading project ... ", "bench.kxp"),
               [&] { return program.WaitProject("Reading project ... ", "bench.kxp"); }))
        return;
    program.Close();
}

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: kx_app_driver SCENARIO PROGRAM WORK_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    const std::string scenario = argv[1];
    Program program(argv[2], argv[3]);
    const std::string work = argv[3];
    const std::string source = argv[4];
    if (scenario == "startup")
        Startup(program, work);
    else if (scenario == "import")
        ImportExport(program, work, source + "\\video_ts.ifo", false);
    else if (scenario == "import-parent")
        ImportExport(program, work, source.substr(0, source.find_last_of('\\')), true);
    else if (scenario == "export-to-source")
        ExportToSource(program, work, source);
    else if (scenario == "merge")
        Merge(program, work, source);
    else if (scenario == "edit")
        Edit(program, work, source);
    else if (scenario == "projects")
        Projects(program, work, source);
    else if (scenario == "stored")
        Stored(program, work);
    else if (scenario == "exports")
        Exports(program, work, source);
    else if (scenario == "panes")
        Panes(program, work, source);
    else if (scenario == "realinput")
        RealInput(program, work, source);
    else if (scenario == "controls")
        Controls(program, work, source);
    else if (scenario == "maximised")
        Maximised(program, work, source);
    else if (scenario == "frames")
        Frames(program, work, source);
    else if (scenario == "themes")
        Themes(program, work, source);
    else if (scenario == "shellopen")
        ShellOpen(program, work, source);
    else if (scenario == "oldfiles")
        OldFiles(program, work, source);
    else if (scenario == "treekeys")
        TreeKeys(program, work, source);
    else if (scenario == "secondprogram")
        SecondProgram(program, argv[2], work, source);
    else if (scenario == "keys")
        Keys(program, work, source);
    else if (scenario == "preview-streams")
        PreviewStreams(program, work);
    else if (scenario == "preview-cut")
        PreviewCut(program, work);
    else if (scenario == "layout")
        LayoutReset(program, work, source);
    else if (scenario == "mergestreams")
        MergeStreams(program, work, source);
    else if (scenario == "folder-back")
        FolderBack(program, work, source);
    else if (scenario == "check")
        QuickCheck(program, work, source);
    else if (scenario == "exportall")
        ExportAll(program, work, source);
    else if (scenario == "idle" && argc == 7)
        Idle(program, work, source, std::atoi(argv[5]), std::atoi(argv[6]));
    else if (scenario == "switch" && argc == 7)
        SwitchBench(program, work, source, argv[5], std::atoi(argv[6]));
    else if (scenario == "progress")
        Progress(program, work, source);
    else if (scenario == "exportbench" && argc == 6)
        ExportBench(program, work, source, argv[5]);
    else
    {
        std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    program.End();
    std::printf("%d failure(s)\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
