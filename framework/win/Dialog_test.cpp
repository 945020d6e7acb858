// Dialogs: a modal dialog from a template in the framework's loop, property
// sheets whose pages the system creates, and the file dialog's hook.
#include "framework/win/Dialog.h"
#include "framework/win/ColorDialog.h"
#include "framework/win/FileDialog.h"
#include "framework/win/FontDialog.h"
#include "framework/win/PropertySheet.h"
#include "framework/win/WinThread.h"
#include "framework/win/testapp/TestAppRes.h"
#include "tests/gui/GuiHarness.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

// This is a private message that the test dialog posts to itself; it only needs to lie in the
// WM_APP range.
const UINT WM_TEST_STEP = WM_APP + 17;

// The dialog drives its own modal session: initialising posts WM_TEST_STEP, and that step changes
// the edit's text and sends m_key to the edit so that the dialog ends.
class CTestDialog : public CDialog
{
public:
    explicit CTestDialog(WPARAM key) : CDialog(IDD_TEST_DIALOG), m_key(key) {}
    // DDX puts "hello" into the edit at initialisation and copies the edit back into the member
    // only when the dialog ends with OK.
    CString m_text = "hello";
    bool attachedAtInit = false;
    CString textAtInit;
    int steps = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // This checks that the framework had already tied the HWND to this object by the time
        // OnInitDialog runs.
        attachedAtInit = CWnd::FromHandlePermanent(m_hWnd) == this;
        // This is read after the base OnInitDialog has run DDX, so it must hold the member's
        // "hello".
        GetDlgItemText(IDC_TEST_EDIT, textAtInit);
        PostMessage(WM_TEST_STEP);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_TEST_EDIT, m_text); }
    // Returning TRUE keeps the step from being dispatched. The posted WM_KEYDOWN then reaches the
    // dialog manager, which turns Return into the default button's IDOK and Escape into IDCANCEL.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_TEST_STEP)
        {
            // Only the dialog's own loop sees posted messages here: the user
            // types and presses a key in the edit control.
            ++steps;
            SetDlgItemText(IDC_TEST_EDIT, "changed");
            ::PostMessageA(::GetDlgItem(m_hWnd, IDC_TEST_EDIT), WM_KEYDOWN, m_key, 0);
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

private:
    WPARAM m_key;
};

class DialogTest : public ::testing::Test
{
protected:
    // Each test gets its own application object, made before the dialogs and sheets in the test.
    CWinApp m_app{"Kestrelux"};
};

TEST_F(DialogTest, AModalDialogRunsItsOwnLoopAndEndsWithItsButton)
{
    const struct
    {
        WPARAM key;
        INT_PTR result;
        const char* text;
    } cases[] = {
        {VK_RETURN, IDOK, "changed"},   // the default button takes the edit's text
        {VK_ESCAPE, IDCANCEL, "hello"}, // cancel leaves the member alone
    };
    for (const auto& c : cases)
    {
        CTestDialog dlg(c.key);
        // Return ends with IDOK, and DDX brings "changed" back into m_text; Escape ends with
        // IDCANCEL, skips DDX and leaves "hello". One step proves the posted message was seen only
        // once, and the handle is cleared afterwards.
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(dlg.attachedAtInit);
        EXPECT_STREQ(dlg.textAtInit, "hello");
        EXPECT_EQ(dlg.steps, 1);
        EXPECT_STREQ(dlg.m_text, c.text);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST_F(DialogTest, AMissingTemplateFailsWithoutAWindow)
{
    // Given an ID for which no template loads, DoModal returns -1 without making a window.
    CDialog dlg(4711u);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

class CTestPage : public CPropertyPage
{
public:
    explicit CTestPage(UINT nID) : CPropertyPage(nID) {}
    bool attachedAtInit = false;
    int applies = 0;
    // The press goes to the sheet, which is the page's parent. It is posted, so it runs only after
    // activation has finished.
    UINT pressOnActive = 0; // a button the page presses when first shown
    BOOL OnInitDialog() override
    {
        attachedAtInit = CWnd::FromHandlePermanent(m_hWnd) == this;
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        if (pressOnActive)
            ::PostMessageA(::GetParent(m_hWnd), PSM_PRESSBUTTON, pressOnActive, 0);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnApply() override
    {
        ++applies;
        // Applies are counted so that the tests can tell OK from Cancel, and TRUE lets the sheet
        // close.
        return TRUE;
    }
};

TEST_F(DialogTest, ASheetAttachesEachPageWhenTheSystemCreatesIt)
{
    HWND hHost = kxgui::CreateTestWindow(400, 300, "sheet host");
    CPropertySheet sheet("Options");
    CTestPage page1(IDD_TEST_PAGE1), page2(IDD_TEST_PAGE2);
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(1), &page2);
    ASSERT_TRUE(sheet.Create(CWnd::FromHandle(hHost)));
    // Pumping lets the sheet finish creating its first page before the checks below.
    kxgui::PumpUntilIdle();

    EXPECT_EQ(CWnd::FromHandlePermanent(sheet.m_hWnd), &sheet);
    ASSERT_NE(page1.m_hWnd, nullptr);
    EXPECT_TRUE(page1.attachedAtInit);
    // The system makes a page only when that page is first shown, so page 2 has no window yet.
    EXPECT_EQ(page2.m_hWnd, nullptr); // not shown yet, not made yet
    EXPECT_EQ(sheet.GetActivePage(), &page1);
    EXPECT_EQ(page1.GetSheet(), &sheet);

    EXPECT_TRUE(sheet.SetActivePage(1));
    kxgui::PumpUntilIdle();
    ASSERT_NE(page2.m_hWnd, nullptr);
    EXPECT_TRUE(page2.attachedAtInit);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetActivePage(), &page2);
    CWnd* pTab = sheet.GetTabControl();
    ASSERT_NE(pTab, nullptr);
    // The tab control has a tab for every added page, including pages not yet made.
    EXPECT_EQ(pTab->SendMessage(TCM_GETITEMCOUNT), 2);

    sheet.DestroyWindow();
    kxgui::PumpUntilIdle();
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    // Destroying the sheet also clears the handle of each page that was made.
    EXPECT_EQ(page1.m_hWnd, nullptr);
    ::DestroyWindow(hHost);
}

TEST_F(DialogTest, AnEmbeddedSheetIsAChildOfItsHost)
{
    HWND hHost = kxgui::CreateTestWindow(500, 400, "embedding host");
    CPropertySheet sheet;
    CTestPage page1(IDD_TEST_PAGE1), page2(IDD_TEST_PAGE2);
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    // Made as a child with DS_CONTROL and WS_EX_CONTROLPARENT, the sheet must have no caption and
    // must sit inside the host as its parent.
    ASSERT_TRUE(
        sheet.Create(CWnd::FromHandle(hHost), WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK, WS_EX_CONTROLPARENT));
    kxgui::PumpUntilIdle();
    EXPECT_TRUE(sheet.GetStyle() & WS_CHILD);
    EXPECT_FALSE(sheet.GetStyle() & WS_CAPTION);
    EXPECT_EQ(::GetParent(sheet.m_hWnd), hHost);
    EXPECT_TRUE(page1.attachedAtInit);
    EXPECT_EQ(sheet.GetActivePage(), &page1);
    sheet.DestroyWindow();
    ::DestroyWindow(hHost);
}

// Renames the first page in the copy the system gets.
class CRetitlingSheet : public CPropertySheet
{
public:
    int builds = 0;
    // The base fills m_pageArray first, and the override then edits entry 0; PSP_USETITLE makes
    // the system use pszTitle in place of the page template's caption.
    void BuildPropPageArray() override
    {
        CPropertySheet::BuildPropPageArray();
        ++builds;
        m_pageArray[0].pszTitle = "Renamed";
        m_pageArray[0].dwFlags |= PSP_USETITLE;
    }
};

TEST_F(DialogTest, ADerivedSheetPreparesThePageArrayTheSystemGets)
{
    HWND hHost = kxgui::CreateTestWindow(400, 300, "sheet host");
    CRetitlingSheet sheet;
    CTestPage page1(IDD_TEST_PAGE1);
    sheet.AddPage(&page1);
    ASSERT_TRUE(sheet.Create(CWnd::FromHandle(hHost)));
    kxgui::PumpUntilIdle();
    // Create builds the page array exactly once.
    EXPECT_EQ(sheet.builds, 1);
    char text[32] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ASSERT_NE(sheet.GetTabControl(), nullptr);
    sheet.GetTabControl()->SendMessage(TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Renamed");
    sheet.DestroyWindow();

    // The same sheet then runs modally, with its page pressing Cancel when shown; a count of 2
    // shows the array is rebuilt for each showing.
    page1.pressOnActive = PSBTN_CANCEL;
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.builds, 2);
    ::DestroyWindow(hHost);
}

TEST_F(DialogTest, AModalSheetEndsWithTheButtonPressed)
{
    const struct
    {
        UINT button;
        INT_PTR result;
        int applies;
    } cases[] = {
        {PSBTN_OK, IDOK, 1},
        {PSBTN_CANCEL, IDCANCEL, 0},
    };
    for (const auto& c : cases)
    {
        CPropertySheet sheet("Options");
        CTestPage page1(IDD_TEST_PAGE1), page2(IDD_TEST_PAGE2);
        page1.pressOnActive = c.button;
        sheet.AddPage(&page1);
        sheet.AddPage(&page2);
        EXPECT_EQ(sheet.DoModal(), c.result);
        // Only page 1 is ever made. OK calls its OnApply once, and Cancel never calls it.
        EXPECT_EQ(page1.applies, c.applies);
        EXPECT_EQ(sheet.m_hWnd, nullptr);
    }
}

// The first folder change, at the start folder, types the target folder and presses OK. The dialog
// then moves into that folder instead of closing, which fires a second change, and that one
// cancels.
class CFolderWatchDialog : public CFileDialog
{
public:
    CFolderWatchDialog()
        : CFileDialog(TRUE, "kxp", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                      "Kestrelux Project Files (*.kxp)|*.kxp|All Files (*.*)|*.*||")
    {
    }
    std::vector<std::string> folders;
    std::string target;
    bool initDone = false;

    void OnInitDone() override { initDone = true; }
    void OnFolderChange() override
    {
        folders.push_back(static_cast<LPCSTR>(GetFolderPath()));
        if (folders.size() == 1)
        {
            // The user types a folder and presses OK: the dialog goes there.
            SetControlText(cmb13, target.c_str());
            SetControlText(edt1, target.c_str());
            PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
        }
        else
        {
            // The second change ends the dialog, so DoModal returns IDCANCEL with exactly two
            // folders recorded.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        }
    }
};

// Trailing backslashes are stripped but a drive root of three characters is kept: "C:\Temp\"
// becomes "C:\Temp" and "C:\" stays as it is.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

TEST_F(DialogTest, TheFileDialogsHookSeesTheFolderChange)
{
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof(temp), temp);
    // The temp path ends in a backslash, so it is stripped before being compared with the folder
    // paths the hook records.
    std::string start = WithoutTrailingSlash(temp);
    std::string target = start + "\\kx_folder_target";
    ::CreateDirectoryA(target.c_str(), nullptr);

    CFolderWatchDialog dlg;
    dlg.target = target;
    dlg.m_ofn.lpstrInitialDir = start.c_str();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.initDone);
    ASSERT_EQ(dlg.folders.size(), 2u);
    // Windows paths ignore case, so the comparisons do too.
    EXPECT_EQ(_stricmp(dlg.folders[0].c_str(), start.c_str()), 0) << dlg.folders[0];
    EXPECT_EQ(_stricmp(dlg.folders[1].c_str(), target.c_str()), 0) << dlg.folders[1];
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    ::RemoveDirectoryA(target.c_str());
}

// A dialog that puts itself somewhere while it initialises.
class CPlacedDialog : public CDialog
{
public:
    explicit CPlacedDialog(CWnd* pOwner) : CDialog(IDD_TEST_DIALOG, pOwner) {}
    BOOL OnInitDialog() override
    {
        // The dialog moves to 20,30 before the base OnInitDialog, and the test expects that
        // placement to survive any centring done afterwards.
        SetWindowPos(nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return CDialog::OnInitDialog();
    }
};

TEST_F(DialogTest, ModalBoxesOpenCentredOverTheirOwner)
{
    HWND hHost = kxgui::CreateTestWindow(500, 350, "owner");
    ASSERT_NE(hHost, nullptr);
    ::SetWindowPos(hHost, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CWnd* pOwner = CWnd::FromHandle(hHost);
    RECT rcOwner = {};
    ::GetWindowRect(hHost, &rcOwner);
    // This is the owner's centre: a window rect of 300..800 by 200..550 gives (550, 375).
    const POINT ptOwner = {(rcOwner.left + rcOwner.right) / 2, (rcOwner.top + rcOwner.bottom) / 2};

    CDialog dialog(IDD_TEST_DIALOG, pOwner);
    CPropertySheet sheet("Options", pOwner);
    CTestPage page(IDD_TEST_PAGE1);
    sheet.AddPage(&page);
    CFileDialog saveAs(FALSE, "kxp", "project1", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Kestrelux Project Files (*.kxp)|*.kxp||", pOwner);
    CPlacedDialog placed(pOwner);
    const struct
    {
        const char* what;
        std::function<INT_PTR()> run;
        bool centred;
    } cases[] = {
        {"a dialog", [&] { return dialog.DoModal(); }, true},
        {"a property sheet", [&] { return sheet.DoModal(); }, true},
        {"the save dialog", [&] { return saveAs.DoModal(); }, true},
        {"a dialog that places itself", [&] { return placed.DoModal(); }, false},
    };
    // looked at once it shows, finished by the system
    auto shownRect = [](const char* what, const std::function<INT_PTR()>& run)
    {
        // The answerer reports each box that opens and records its handle. Once the box is
        // visible, the step reads its rect and then cancels it, so every run must return IDCANCEL
        // and AllRan must confirm that the step fired.
        HWND hBox = nullptr;
        RECT rc = {};
        kxgui::DialogAnswerer answerer(
            [&](HWND hDialog)
            {
                hBox = hDialog;
                return 0;
            });
        kxgui::LoopSteps steps([&] { ::PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0); });
        steps.When(
            std::string(what) + " shown", [&] { return hBox != nullptr && ::IsWindowVisible(hBox); },
            [&]
            {
                ::GetWindowRect(hBox, &rc);
                ::PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
            });
        EXPECT_EQ(run(), IDCANCEL) << what;
        EXPECT_TRUE(steps.AllRan()) << what;
        return rc;
    };
    for (const auto& c : cases)
    {
        const RECT rc = shownRect(c.what, c.run);
        const POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        if (c.centred)
        {
            // Halving integer rects can be off by one pixel, so centres within 1 pixel count as
            // centred.
            EXPECT_LE(std::abs(pt.x - ptOwner.x), 1) << c.what;
            EXPECT_LE(std::abs(pt.y - ptOwner.y), 1) << c.what;
        }
        else
        {
            // A dialog that places itself in OnInitDialog keeps its own position.
            EXPECT_EQ(rc.left, 20) << c.what;
            EXPECT_EQ(rc.top, 30) << c.what;
        }
    }

    // an owner mostly beyond the screen's top-left corner: the box opens
    // whole on the work area
    ::SetWindowPos(hHost, nullptr, -450, -320, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // With the owner mostly off the screen, centring over it would put the box partly off too; the
    // box must instead open at the work area's top-left corner.
    RECT rcWork = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    const RECT rc = shownRect("a dialog over an owner off the screen", [&] { return dialog.DoModal(); });
    EXPECT_EQ(rc.left, rcWork.left);
    EXPECT_EQ(rc.top, rcWork.top);
    ::DestroyWindow(hHost);
}

} // namespace

namespace
{

TEST_F(DialogTest, TheFontDialogGivesBackTheChosenFont)
{
    LOGFONTA initial = {};
    // A negative lfHeight gives the character height rather than the cell height.
    initial.lfHeight = -16;
    initial.lfWeight = FW_BOLD;
    strcpy(initial.lfFaceName, "Tahoma");
    CFontDialog dlg(&initial);
    dlg.m_cf.rgbColors = RGB(0, 0, 128);
    kxgui::DialogAnswerer answerer(IDOK);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Exactly one box was seen and answered with OK.
    EXPECT_EQ(answerer.Seen().size(), 1u);
    LOGFONTA chosen = {};
    dlg.GetCurrentFont(&chosen);
    EXPECT_STREQ(chosen.lfFaceName, dlg.GetFaceName());
    // The colour put into m_cf comes back unchanged because the dialog ended with OK.
    EXPECT_EQ(dlg.GetColor(), RGB(0, 0, 128));
    EXPECT_GT(dlg.GetSize(), 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, TheColorDialogGivesBackTheChosenColor)
{
    CColorDialog dlg(RGB(10, 200, 30), CC_FULLOPEN);
    kxgui::DialogAnswerer answerer(IDOK);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), RGB(10, 200, 30));
    // The dialog's custom colours point at the shared saved array.
    EXPECT_EQ(dlg.m_cc.lpCustColors, CColorDialog::GetSavedCustomColors());
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // cancelled: the caller's colour stays what it was
    CColorDialog other(RGB(1, 2, 3));
    kxgui::DialogAnswerer cancel(IDCANCEL);
    EXPECT_EQ(other.DoModal(), IDCANCEL);
}

} // namespace
