// The folder picker on the system's file dialog, answered by the test once
// the dialog is up: texts, result, navigation and the field's layout.
#include "controls/custom/SelectFolderDialog.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/DialogSteps.h"

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using kxtest::Then;

// The buffer starts empty, so a control that cannot be read yields "".
std::string Text(HWND hDialog, int nID)
{
    char text[MAX_PATH * 2] = "";
    ::GetDlgItemTextA(hDialog, nID, text, sizeof(text));
    return text;
}

// This uses the same client mapping as the dialog's own layout code, so the rectangles compare
// directly with it.
RECT ChildRect(HWND hDialog, int nID)
{
    RECT rect = {};
    ::GetWindowRect(::GetDlgItem(hDialog, nID), &rect);
    ::MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The click is posted, so the caller returns before the dialog handles it. It still passes through
// SubclassProc like a real click.
void Press(HWND hDialog, int nID)
{
    ::PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), LPARAM(::GetDlgItem(hDialog, nID)));
}

std::string WithoutTrailingSlash(std::string path)
{
    // At least three characters are kept, so "C:\" stays whole while "C:\Temp\" becomes "C:\Temp".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    // The comparison ignores case and trailing backslashes: "c:\temp\" matches "C:\Temp".
    return _stricmp(WithoutTrailingSlash(a).c_str(), WithoutTrailingSlash(b).c_str()) == 0;
}

HWND FindChildOfClass(HWND hParent, const char* pszClass)
{
    struct Search
    {
        const char* cls;
        HWND found;
    } search = {pszClass, nullptr};
    ::EnumChildWindows(
        hParent,
        [](HWND hWnd, LPARAM l) -> BOOL
        {
            // The lambda captures nothing so that it can convert to a callback pointer, which is
            // why its state travels in the LPARAM.
            auto* s = reinterpret_cast<Search*>(l);
            char cls[64] = "";
            ::GetClassNameA(hWnd, cls, sizeof(cls));
            if (_stricmp(cls, s->cls) != 0)
                return TRUE;
            s->found = hWnd;
            // Returning FALSE stops the enumeration, so the first child of that class wins.
            return FALSE;
        },
        LPARAM(&search));
    return search.found;
}

// A start folder holding one sub-folder.
class SelectFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ::GetTempPathA(sizeof(temp), temp);
        // GetTempPathA ends in a backslash, which is stripped before the folder name is added.
        m_start = WithoutTrailingSlash(temp) + "\\kx_select_folder";
        m_sub = m_start + "\\VIDEO_TS";
        ::CreateDirectoryA(m_start.c_str(), nullptr);
        ::CreateDirectoryA(m_sub.c_str(), nullptr);
    }
    void TearDown() override
    {
        // Pending dialog steps are cancelled before the folders go. RemoveDirectoryA removes only
        // empty folders, so the sub-folder is removed first.
        kxtest::CancelDialogSteps();
        ::RemoveDirectoryA(m_sub.c_str());
        ::RemoveDirectoryA(m_start.c_str());
    }
    std::string m_start;
    std::string m_sub;
};

TEST_F(SelectFolderTest, SelectWithoutMovingGivesTheStartFolder)
{
    // No navigation happens here, so Select must return the initial folder, both in the field and
    // as the result.
    CSelectFolderDialog dlg(TRUE, m_start.c_str());
    dlg.SetTitle("Import DVD folder");
    std::string okText, caption, field, label;
    kxgui::DialogAnswerer answerer(
        [&](HWND hDialog)
        {
            Then(hDialog,
                 [&](HWND hDlg)
                 {
                     okText = Text(hDlg, IDOK);
                     char text[256] = "";
                     ::GetWindowTextA(hDlg, text, sizeof(text));
                     caption = text;
                     field = Text(hDlg, IDC_SELECT_FOLDER_EDIT);
                     label = Text(hDlg, stc3);
                     // Select is pressed last, after every value has been read from the open
                     // dialog.
                     Press(hDlg, IDOK);
                 });
            return 0;
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(okText, "Select");
    EXPECT_EQ(caption, "Import DVD folder");
    EXPECT_EQ(label, "Folder name");
    EXPECT_TRUE(SameFolder(field, m_start)) << field;
    EXPECT_TRUE(SameFolder(static_cast<LPCSTR>(dlg.GetFolderPath()), m_start)) << dlg.GetFolderPath();
}

// SubclassProc intercepts only IDOK, so Cancel goes through the system's own handling.
TEST_F(SelectFolderTest, CancelEndsTheDialogWithCancel)
{
    CSelectFolderDialog dlg(TRUE, m_start.c_str());
    kxgui::DialogAnswerer answerer(
        [&](HWND hDialog)
        {
            Then(hDialog, [&](HWND hDlg) { Press(hDlg, IDCANCEL); });
            return 0;
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(SelectFolderTest, WideningTheDialogWidensTheField)
{
    CSelectFolderDialog dlg(TRUE, m_start.c_str());
    RECT fieldBefore = {}, fieldAfter = {}, okAfter = {}, labelAfter = {};
    kxgui::DialogAnswerer answerer(
        [&](HWND hDialog)
        {
            Then(hDialog,
                 [&](HWND hDlg)
                 {
                     fieldBefore = ChildRect(hDlg, IDC_SELECT_FOLDER_EDIT);
                     RECT window;
                     ::GetWindowRect(hDlg, &window);
                     ::SetWindowPos(hDlg, nullptr, 0, 0, window.right - window.left + 150,
                                    window.bottom - window.top + 40, SWP_NOMOVE | SWP_NOZORDER);
                     fieldAfter = ChildRect(hDlg, IDC_SELECT_FOLDER_EDIT);
                     okAfter = ChildRect(hDlg, IDOK);
                     labelAfter = ChildRect(hDlg, stc3);
                     Press(hDlg, IDCANCEL);
                 });
            return 0;
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // These checks mirror FollowSize: the right edge is 4 pixels before Select, left and height
    // are unchanged, the field is wider, and the label ends 4 pixels above it.
    EXPECT_EQ(fieldAfter.right, okAfter.left - 4);
    EXPECT_EQ(fieldAfter.left, fieldBefore.left);
    EXPECT_EQ(fieldAfter.bottom - fieldAfter.top, fieldBefore.bottom - fieldBefore.top);
    EXPECT_GT(fieldAfter.right - fieldAfter.left, fieldBefore.right - fieldBefore.left);
    EXPECT_EQ(labelAfter.bottom, fieldAfter.top - 4);
}

// Records where the user goes; once in the sub-folder the test looks at the
// dialog and presses "Select".
class CWatchedPicker : public CSelectFolderDialog
{
public:
    using CSelectFolderDialog::CSelectFolderDialog;
    std::string target;
    std::string fieldInTarget;
    std::string screenshot;

protected:
    void OnFolderChange() override
    {
        // The base runs first, so m_strFolder already holds the folder just entered.
        CSelectFolderDialog::OnFolderChange();
        // Folder changes before reaching the target, such as the start folder itself, are ignored.
        if (!SameFolder(static_cast<LPCSTR>(m_strFolder), target))
            return;
        Then(m_hWnd,
             [this](HWND hDlg)
             {
                 fieldInTarget = Text(hDlg, IDC_SELECT_FOLDER_EDIT);
                 ::RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                 screenshot = kxgui::SaveArtifact(kxgui::CaptureScreen(hDlg, false), "select_folder_dialog.png");
                 Press(hDlg, IDOK);
             });
    }
};

TEST_F(SelectFolderTest, MovingIntoASubFolderShowsAndGivesIt)
{
    CWatchedPicker dlg(TRUE, m_start.c_str());
    dlg.target = m_sub;
    kxgui::DialogAnswerer answerer(
        [&](HWND hDialog)
        {
            Then(hDialog,
                 [](HWND hDlg)
                 {
                     // The user double-clicks the sub-folder, the only item of the list.
                     HWND hList = FindChildOfClass(hDlg, WC_LISTVIEWA);
                     ASSERT_NE(hList, nullptr);
                     // LVM_GETITEMRECT reads the part to measure from left and the item index from
                     // wParam, here item 0. The click goes to the middle of its label.
                     RECT item = {LVIR_LABEL, 0, 0, 0};
                     ASSERT_TRUE(::SendMessageA(hList, LVM_GETITEMRECT, 0, LPARAM(&item)));
                     POINT at = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                     kxgui::Activate(hDlg);
                     kxgui::InputScript().Click(hList, at).Click(hList, at).Send();
                 });
            return 0;
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(SameFolder(dlg.fieldInTarget, m_sub)) << dlg.fieldInTarget;
    EXPECT_TRUE(SameFolder(static_cast<LPCSTR>(dlg.GetFolderPath()), m_sub)) << dlg.GetFolderPath();
    EXPECT_FALSE(dlg.screenshot.empty());
}

// Whether the dialog's list shows an item of that name.
bool ListShows(HWND hDialog, const char* name)
{
    HWND hList = FindChildOfClass(hDialog, WC_LISTVIEWA);
    if (!hList)
        return false;
    // Only column 0 is compared, case-insensitively, and a dialog without a list view never shows
    // the name.
    const int nCount = static_cast<int>(::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < nCount; ++i)
    {
        char text[MAX_PATH] = "";
        LVITEMA item = {};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        ::SendMessageA(hList, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&item));
        if (_stricmp(text, name) == 0)
            return true;
    }
    return false;
}

// The user clicks into the picker's list once it is ready (at a point taken
// from the list's client rectangle) and presses Backspace; once the list has
// left the folder, the field is read and Select pressed.
struct BackspaceRun
{
    // nResult holds DoModal's return, bAllRan whether every step ran, and field the field's text
    // just before Select.
    INT_PTR nResult = 0;
    bool bAllRan = false;
    std::string field;
};
BackspaceRun BackspaceThenSelect(CSelectFolderDialog& dlg, const char* pszReady,
                                 const std::function<bool(HWND)>& isReady,
                                 const std::function<POINT(const RECT&)>& clickAt, const char* pszLeft,
                                 const std::function<bool(HWND)>& hasLeft)
{
    BackspaceRun run;
    // The steps need the dialog's handle and so are made inside the answerer. They are kept
    // outside it so AllRan can be read after DoModal returns.
    std::unique_ptr<kxgui::LoopSteps> steps;
    kxgui::DialogAnswerer answerer(
        [&](HWND hDialog)
        {
            steps = std::make_unique<kxgui::LoopSteps>([hDialog] { ::PostMessageA(hDialog, WM_CLOSE, 0, 0); },
                                                       kxtest::kDialogStepLimitMs);
            steps
                ->When(
                    pszReady, [hDialog, &isReady] { return kxtest::IsUpAndInFront(hDialog) && isReady(hDialog); },
                    [hDialog, &clickAt]
                    {
                        HWND hList = FindChildOfClass(hDialog, WC_LISTVIEWA);
                        ASSERT_NE(hList, nullptr);
                        RECT client;
                        ::GetClientRect(hList, &client);
                        // The click gives the list the focus, so Backspace goes to the list and
                        // not to another control.
                        kxgui::InputScript().Click(hList, clickAt(client)).Key(VK_BACK).Send();
                    })
                .When(
                    pszLeft, [hDialog, &hasLeft] { return hasLeft(hDialog); },
                    [hDialog, &run]
                    {
                        // The field is read only once the caller's test shows the list has left
                        // the folder.
                        run.field = Text(hDialog, IDC_SELECT_FOLDER_EDIT);
                        Press(hDialog, IDOK);
                    })
                .EndsWhen("the picker to close", [hDialog] { return !::IsWindow(hDialog); });
            return 0;
        });
    run.nResult = dlg.DoModal();
    // When the answerer never ran, steps is null and bAllRan is false.
    run.bAllRan = steps && steps->AllRan();
    return run;
}

// Backspace in the list goes up a folder without the dialog's folder-change
// notice: the field and "Select" still follow the folder the list shows.
TEST_F(SelectFolderTest, BackspaceGoesUpAndSelectGivesTheParent)
{
    // VIDEO_TS is created empty, so going up must land in the start folder, where VIDEO_TS is
    // listed.
    CSelectFolderDialog dlg(TRUE, m_sub.c_str());
    const BackspaceRun run = BackspaceThenSelect(
        dlg, "the picker shown and in front", [](HWND) { return true; },
        [](const RECT& client) {
            // The list is empty here, so the centre of its client area is blank.
            return POINT{client.right / 2, client.bottom / 2};
        },
        "the list showing the start folder's VIDEO_TS", [](HWND hDialog) { return ListShows(hDialog, "VIDEO_TS"); });
    EXPECT_EQ(run.nResult, IDOK);
    ASSERT_TRUE(run.bAllRan);
    EXPECT_TRUE(SameFolder(run.field, m_start)) << run.field;
    EXPECT_TRUE(SameFolder(static_cast<LPCSTR>(dlg.GetFolderPath()), m_start)) << dlg.GetFolderPath();
}

// Backspace at a drive's root goes to the list of drives, which is no folder:
// the field and "Select" then leave the root the user has left.
TEST_F(SelectFolderTest, BackspaceAtADrivesRootLeavesTheRoot)
{
    const std::string root = m_start.substr(0, 3);
    // For a start of "C:\Users\me\...\kx_select_folder", root is "C:\" and top is "Users". The
    // next backslash is at 8, so substr(3, 5) gives "Users".
    const std::string top = m_start.substr(3, m_start.find('\\', 3) - 3);
    CSelectFolderDialog dlg(TRUE, root.c_str());
    const BackspaceRun run = BackspaceThenSelect(
        dlg, "the picker shown at the root and in front",
        [&top](HWND hDialog) { return ListShows(hDialog, top.c_str()); },
        [](const RECT& client) {
            // The root's list has items, so the click goes 4 pixels in from the bottom-right
            // corner instead of the centre.
            return POINT{client.right - 4, client.bottom - 4};
        },
        "the list leaving the root",
        [&top, &root](HWND hDialog)
        { return !ListShows(hDialog, top.c_str()) && !SameFolder(Text(hDialog, IDC_SELECT_FOLDER_EDIT), root); });
    EXPECT_EQ(run.nResult, IDOK);
    ASSERT_TRUE(run.bAllRan);
    EXPECT_FALSE(SameFolder(run.field, root)) << run.field;
    // Whatever the field shows, empty included, must also be what GetFolderPath returns.
    EXPECT_EQ(run.field, static_cast<LPCSTR>(dlg.GetFolderPath()));
}

} // namespace
