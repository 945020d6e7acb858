// The dialog bases on real dialogs and sheets: dialog-init data run once by
// modal dialogs only, the property-sheet font, right-to-left mirroring of
// both template layouts, and sheets mixing toolkit and framework pages.
#include "uitoolkit/commands/ExtResDlg.h"

#include "framework/core/CException.h"
#include "framework/win/AfxRes.h"
#include "framework/win/DialogTemplate.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/commands/ExtHookSink.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtColorDlg.h"
#include "uitoolkit/controls/ExtMdiWindowsListDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace res_dlg_test
{

// The ids of the test's dialog templates and of the combo box and list box inside them.
const UINT kIdFilledDialog = 0x7350, kIdCombo = 0x7351, kIdList = 0x7352;
const UINT kIdSansSerif8 = 0x7353, kIdShellDlg10 = 0x7354, kIdClassicDialog = 0x7355, kIdNoFont = 0x735A;
const UINT kIdToolkitPage = 0x7358, kIdFrameworkPage = 0x7359;

std::vector<std::string> Items(HWND hCtrl, bool bCombo)
{
    std::vector<std::string> items;
    // Items are read in list order, one at a time, into a 64-byte buffer.
    const int n = (int)::SendMessageA(hCtrl, bCombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        char text[64] = {};
        ::SendMessageA(hCtrl, bCombo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// Counts WM_INITIALUPDATE at a control, and can make it refuse strings.
class CControlWatch : public CExtHookSink
{
public:
    int m_nInitialUpdates = 0;
    std::vector<std::string> m_added;
    std::string m_sRefuse;

    // A true result with LB_ERR rejects the string before the list sees it, and only strings that
    // reach the list are recorded.
    bool DispatchHookedMessage(LRESULT& lResult, HWND, UINT nMessage, WPARAM&, LPARAM& lParam) override
    {
        if (nMessage == WM_INITIALUPDATE)
            ++m_nInitialUpdates;
        if (nMessage == LB_ADDSTRING)
        {
            const std::string sText = reinterpret_cast<const char*>(lParam);
            if (sText == m_sRefuse)
            {
                lResult = LB_ERR;
                return true;
            }
            m_added.push_back(sText);
        }
        return false;
    }
};

// Records what a dialog showed when it opened, then closes itself once it
// is on the screen.
class CProbeDialog : public CExtResDlg
{
public:
    explicit CProbeDialog(UINT nIDTemplate, bool bRTLAllowed = false, const char* screenshot = nullptr)
        : CExtResDlg(nIDTemplate), m_bRTLAllowed(bRTLAllowed), m_screenshot(screenshot)
    {
    }
    bool IsRTLAllowed() override { return m_bRTLAllowed; }
    BOOL OnInitDialog() override
    {
        // The list is hooked before the base initialisation, so the dialog-init strings and
        // WM_INITIALUPDATE pass through the watch.
        if (HWND hList = ::GetDlgItem(m_hWnd, kIdList))
            m_watch.SetupHookWndSink(hList);
        const BOOL bResult = CExtResDlg::OnInitDialog();
        // Controls are read after the base initialisation, so they show what the dialog-init data
        // added.
        if (HWND hCombo = ::GetDlgItem(m_hWnd, kIdCombo))
            m_combo = Items(hCombo, true);
        if (HWND hList = ::GetDlgItem(m_hWnd, kIdList))
            m_list = Items(hList, false);
        m_dwExStyle = GetExStyle();
        LOGFONTA lf = {};
        ::GetObjectA(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), sizeof(lf), &lf);
        m_sFace = lf.lfFaceName;
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
            ++m_nChildren;
        return bResult;
    }
    // The modal loop sends WM_KICKIDLE once it is idle, so the dialog closes itself only after it
    // is on the screen.
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        if (m_screenshot != nullptr)
        {
            EXPECT_FALSE(kxgui::SaveArtifact(kxgui::CaptureScreen(m_hWnd, false), m_screenshot).empty());
        }
        EndDialog(IDOK);
        return 0;
    }

    CControlWatch m_watch;
    std::vector<std::string> m_combo, m_list;
    DWORD m_dwExStyle = 0;
    std::string m_sFace;
    int m_nChildren = 0;

private:
    bool m_bRTLAllowed;
    const char* m_screenshot;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeDialog, CExtResDlg)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

class ExtResDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hHost = kxgui::CreateTestWindow(400, 300, "dialog bases");
        ASSERT_NE(m_hHost, nullptr);
    }
    void TearDown() override
    {
        // The right-to-left mode that tests set is reset, so a later test does not start mirrored.
        g_ResourceManager->SetRTLMode(-1);
        ::DestroyWindow(m_hHost);
        kxgui::PumpUntilIdle();
        // Temporary CWnd wrappers made by FromHandle are dropped once the windows are gone.
        AfxDeleteTempMaps();
    }
    HWND m_hHost = nullptr;
};

TEST_F(ExtResDlgTest, AModalDialogRunsItsDialogInitDataOnceAModelessOneNot)
{
    CProbeDialog modal(kIdFilledDialog);
    modal.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(modal.m_combo, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(modal.m_list, (std::vector<std::string>{"One", "Two"})); // 0x0402 skipped
    // The data runs once and the update reaches the list once, from the modal dialog's
    // OnInitDialog.
    EXPECT_EQ(modal.m_watch.m_nInitialUpdates, 1);

    CProbeDialog modeless(kIdFilledDialog);
    // Create does not go through DoModal, so m_lpszDialogInitName stays null and nothing is run.
    ASSERT_TRUE(modeless.Create(kIdFilledDialog, CWnd::FromHandle(m_hHost)));
    EXPECT_TRUE(modeless.m_combo.empty());
    EXPECT_TRUE(modeless.m_list.empty());
    EXPECT_EQ(modeless.m_watch.m_nInitialUpdates, 0);
    modeless.DestroyWindow();
}

TEST_F(ExtResDlgTest, AFailingRecordStopsTheRestAndTheEndOfTheDataEndsTheWalk)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(kIdFilledDialog, CWnd::FromHandle(m_hHost)));
    HWND hList = ::GetDlgItem(dlg.m_hWnd, kIdList);
    CControlWatch watch;
    watch.m_sRefuse = "refused";
    watch.SetupHookWndSink(hList);
    // Each record has a two-byte id, a two-byte message and a four-byte length, all little-endian,
    // followed by the text and its terminator. Example: "first" makes 8 + 6 = 14 bytes.
    auto record = [](std::vector<BYTE>& out, WORD nId, WORD nMessage, const char* text)
    {
        const DWORD n = (DWORD)std::strlen(text) + 1;
        out.insert(out.end(), {(BYTE)nId, (BYTE)(nId >> 8), (BYTE)nMessage, (BYTE)(nMessage >> 8), (BYTE)n,
                               (BYTE)(n >> 8), (BYTE)(n >> 16), (BYTE)(n >> 24)});
        out.insert(out.end(), text, text + n);
    };
    std::vector<BYTE> data;
    record(data, (WORD)kIdList, 0x0401, "first");
    record(data, (WORD)kIdList, 0x0401, "refused");
    record(data, (WORD)kIdList, 0x0401, "never");
    // The second record is refused, so the walk stops before "never" and returns false.
    EXPECT_FALSE(ExecuteDialogInitData(&dlg, data.data(), (DWORD)data.size()));
    EXPECT_EQ(watch.m_added, std::vector<std::string>{"first"});
    // A failed run returns before WM_INITIALUPDATE is sent.
    EXPECT_EQ(watch.m_nInitialUpdates, 0);

    // no ending record and the last one cut short: what is whole runs
    std::vector<BYTE> cut;
    record(cut, (WORD)kIdList, 0x0401, "whole");
    record(cut, (WORD)kIdList, 0x0401, "cut short");
    watch.m_added.clear();
    // Dropping the last 4 bytes cuts the second record's 10-byte text, so only the first record is
    // whole.
    EXPECT_TRUE(ExecuteDialogInitData(&dlg, cut.data(), (DWORD)cut.size() - 4));
    EXPECT_EQ(watch.m_added, std::vector<std::string>{"whole"});
    EXPECT_EQ(watch.m_nInitialUpdates, 1);

    // the data is that of the dialog's template name; a template without
    // dialog-init data only gets the update
    dlg.m_lpszTemplateName = MAKEINTRESOURCEA(kIdSansSerif8);
    EXPECT_TRUE(ExecuteDialogInitResource(&dlg));
    // Without data the window still gets its update, so the count rises from 1 to 2 and no strings
    // are added.
    EXPECT_EQ(watch.m_nInitialUpdates, 2);
    EXPECT_EQ(watch.m_added, std::vector<std::string>{"whole"});
    dlg.DestroyWindow();
}

// The font of a template copy.
std::pair<std::string, WORD> FontOf(HGLOBAL hTemplate)
{
    CString sFace;
    WORD nSize = 0;
    const DLGTEMPLATE* p = static_cast<const DLGTEMPLATE*>(::GlobalLock(hTemplate));
    // The font is read from the locked copy, and the copy is then freed, so each handle passed in
    // is consumed.
    CDialogTemplate::GetFont(p, (UINT)::GlobalSize(hTemplate), sFace, nSize);
    ::GlobalUnlock(hTemplate);
    ::GlobalFree(hTemplate);
    return {std::string(sFace), nSize};
}

const DLGTEMPLATE* TemplateResource(UINT nId, UINT& cb)
{
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hModule, MAKEINTRESOURCEA(nId), RT_DIALOG);
    cb = ::SizeofResource(hModule, hRes);
    // The template is read straight from the resource, bypassing the resource manager, and cb
    // receives its size.
    return static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(hModule, hRes)));
}

TEST_F(ExtResDlgTest, TemplatesInTheStandardFacesAtTheSheetSizeGetTheSheetFont)
{
    CString sSheetFace;
    WORD nSheetSize = 0;
    ASSERT_TRUE(GetPropertySheetFont(sSheetFace, nSheetSize, false));
    // The cases below depend on the sheet size being 8.
    ASSERT_EQ(nSheetSize, 8); // the test templates are made for it
    const std::pair<std::string, WORD> sheetFont = {std::string(sSheetFace), nSheetSize};
    struct Case
    {
        UINT nId;
        std::pair<std::string, WORD> expected;
    } cases[] = {
        {kIdFilledDialog, sheetFont},                       // "MS Shell Dlg", 8
        {kIdSansSerif8, sheetFont},                         // "MS Sans Serif", 8
        {kIdShellDlg10, {std::string("MS Shell Dlg"), 10}}, // another size keeps its font
    };
    for (const Case& c : cases)
    {
        UINT cb = 0;
        const DLGTEMPLATE* p = TemplateResource(c.nId, cb);
        ASSERT_NE(p, nullptr) << c.nId;
        // FontOf frees the copy that AdjustDialogTemplateFont made.
        EXPECT_EQ(FontOf(AdjustDialogTemplateFont(p)), c.expected) << c.nId;
    }

    // pages always get the sheet font, and no copy when they have it
    UINT cb = 0;
    const DLGTEMPLATE* pLarger = TemplateResource(kIdShellDlg10, cb);
    HGLOBAL hPage = ChangePageTemplateFont(pLarger, false);
    ASSERT_NE(hPage, nullptr);
    const SIZE_T cbPage = ::GlobalSize(hPage);
    std::vector<BYTE> pageBytes(cbPage);
    // The bytes are saved before FontOf frees the handle, so the changed template can be passed
    // back in.
    std::memcpy(pageBytes.data(), ::GlobalLock(hPage), cbPage);
    ::GlobalUnlock(hPage);
    EXPECT_EQ(FontOf(hPage), sheetFont);
    // A template that already has the sheet font gets no copy.
    EXPECT_EQ(ChangePageTemplateFont(reinterpret_cast<const DLGTEMPLATE*>(pageBytes.data()), false), nullptr);

    // and a dialog made from the template shows the face
    CProbeDialog dlg(kIdSansSerif8);
    dlg.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_sFace, sheetFont.first);
}

TEST_F(ExtResDlgTest, AModalDialogWhoseTemplateNamesNoFontGetsTheSystemsDialogFont)
{
    CProbeDialog dlg(kIdNoFont);
    dlg.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    LOGFONTA lf = {};
    ASSERT_TRUE(::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf));
    // A template without a font ends up in the face of the stock DEFAULT_GUI_FONT.
    EXPECT_EQ(dlg.m_sFace, std::string(lf.lfFaceName));
}

TEST_F(ExtResDlgTest, RightToLeftMirrorsBothTemplateLayoutsInACopy)
{
    UINT cb = 0;
    const DLGTEMPLATE* pClassic = TemplateResource(kIdClassicDialog, cb);
    ASSERT_NE(pClassic, nullptr);
    // The resource bytes are kept so the end of the test can show that mirroring never wrote to
    // them.
    const std::vector<BYTE> resourceBefore(reinterpret_cast<const BYTE*>(pClassic),
                                           reinterpret_cast<const BYTE*>(pClassic) + cb);

    // without right to left, or where the dialog does not allow it: as is
    CProbeDialog plain(kIdClassicDialog, true);
    plain.m_pParentWnd = CWnd::FromHandle(m_hHost);
    // Mode 0 turns right to left off even for a dialog that allows it.
    g_ResourceManager->SetRTLMode(0);
    EXPECT_EQ(plain.DoModal(), IDOK);
    EXPECT_EQ(plain.m_dwExStyle & WS_EX_LAYOUTRTL, 0u);
    g_ResourceManager->SetRTLMode(1);
    // With the mode on, a dialog whose IsRTLAllowed is false is still not mirrored.
    CProbeDialog refusing(kIdClassicDialog, false);
    refusing.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(refusing.DoModal(), IDOK);
    EXPECT_EQ(refusing.m_dwExStyle & WS_EX_LAYOUTRTL, 0u);

    CProbeDialog classic(kIdClassicDialog, true, "mirrored_dialog.png");
    classic.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(classic.DoModal(), IDOK);
    EXPECT_NE(classic.m_dwExStyle & WS_EX_LAYOUTRTL, 0u);
    // A mirrored copy with as many controls as the plain dialog shows the whole template was
    // copied.
    EXPECT_EQ(classic.m_nChildren, plain.m_nChildren); // the item count is whole
    EXPECT_EQ(classic.m_nChildren, 3);

    // The filled dialog uses the extended layout, so its style sits at the other offset, and its
    // dialog-init data still runs from the copy.
    CProbeDialog extended(kIdFilledDialog, true);
    extended.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(extended.DoModal(), IDOK);
    EXPECT_NE(extended.m_dwExStyle & WS_EX_LAYOUTRTL, 0u);
    EXPECT_EQ(extended.m_list, (std::vector<std::string>{"One", "Two"}));

    const BYTE* pAfter = reinterpret_cast<const BYTE*>(TemplateResource(kIdClassicDialog, cb));
    // Both runs leave the resource's bytes exactly as they were.
    EXPECT_EQ(std::vector<BYTE>(pAfter, pAfter + cb), resourceBefore);
}

// Ends the dialog it wraps while it is being made, noting its layout.
template <class TDialog>
class CEndsWhileMade : public TDialog
{
public:
    using TDialog::TDialog;
    BOOL OnInitDialog() override
    {
        // The style is read after the base initialisation, and the dialog ends while it is still
        // being created.
        const BOOL bResult = TDialog::OnInitDialog();
        m_dwExStyle = this->GetExStyle();
        this->EndDialog(IDCANCEL);
        return bResult;
    }
    DWORD m_dwExStyle = 0;
};

TEST_F(ExtResDlgTest, TheWindowListAndColourDialogsAreMirroredWhenRightToLeftIsOn)
{
    g_ResourceManager->SetRTLMode(1);
    CEndsWhileMade<CExtColorDlg> colour(RGB(10, 20, 30), RGB(40, 50, 60), CWnd::FromHandle(m_hHost));
    // EndDialog during creation makes DoModal return its result without entering the loop.
    EXPECT_EQ(colour.DoModal(), IDCANCEL);
    EXPECT_NE(colour.m_dwExStyle & WS_EX_LAYOUTRTL, 0u);
    EXPECT_EQ(colour.m_hWnd, nullptr); // ended while made: its window is gone
    CEndsWhileMade<CExtMdiWindowsListDlg> windows(nullptr, CWnd::FromHandle(m_hHost));
    EXPECT_EQ(windows.DoModal(), IDCANCEL);
    EXPECT_NE(windows.m_dwExStyle & WS_EX_LAYOUTRTL, 0u);
    // The parent is re-enabled even though the loop never ran.
    EXPECT_TRUE(::IsWindowEnabled(m_hHost));
}

// Throws a framework exception from inside its modal loop once it is up.
class CThrowingDialog : public CProbeDialog
{
public:
    using CProbeDialog::CProbeDialog;
    static const UINT kThrowNow = WM_APP + 0x31;
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CProbeDialog::OnInitDialog();
        // The posted message reaches PreTranslateMessage only once the modal loop is pumping.
        PostMessage(kThrowNow);
        return bResult;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->hwnd == m_hWnd && pMsg->message == kThrowNow)
        {
            m_hWndSeen = m_hWnd;
            // The exception is allocated with new because the run's catch handler deletes it.
            throw new CMemoryException;
        }
        return CProbeDialog::PreTranslateMessage(pMsg);
    }
    // Overriding the idle handler stops CProbeDialog from closing the dialog, so only the
    // exception can end it.
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) { return 0; } // only the exception ends it
    HWND m_hWndSeen = nullptr;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThrowingDialog, CProbeDialog)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST_F(ExtResDlgTest, AFrameworkExceptionInTheModalLoopEndsTheDialogWithMinusOne)
{
    CThrowingDialog dlg(kIdFilledDialog);
    dlg.m_pParentWnd = CWnd::FromHandle(m_hHost);
    // a fail-safe: should the exception not end the loop, this does
    const UINT_PTR nTimer = ::SetTimer(
        nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostMessageA(::GetActiveWindow(), WM_CLOSE, 0, 0); });
    // The caught exception makes the run end with -1.
    EXPECT_EQ(dlg.DoModal(), -1);
    ::KillTimer(nullptr, nTimer);
    ASSERT_NE(dlg.m_hWndSeen, nullptr);
    // The window that was up when the exception was thrown is destroyed by the run's cleanup.
    EXPECT_FALSE(::IsWindow(dlg.m_hWndSeen));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(m_hHost));
    // The modal flags are cleared even though the loop was left through an exception.
    EXPECT_EQ(dlg.m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL), 0u);
}

// Runs no window: answers a result of its own, as a derived base may.
class CAnsweringDialog : public CExtResDlg
{
public:
    CAnsweringDialog() : CExtResDlg(kIdFilledDialog) {}
    int RunModalDialog() override
    {
        // DoModal names the dialog-init data before calling the override, so the name is seen
        // here.
        m_lpszInitNameSeen = m_lpszDialogInitName;
        return 4321;
    }
    LPCTSTR m_lpszInitNameSeen = nullptr;
};

TEST_F(ExtResDlgTest, DoModalNamesTheDialogInitDataAndAnswersTheOverriddenModalRun)
{
    CAnsweringDialog dlg;
    EXPECT_EQ(dlg.m_lpszDialogInitName, nullptr);
    EXPECT_EQ(dlg.DoModal(), 4321);
    EXPECT_EQ(dlg.m_lpszInitNameSeen, MAKEINTRESOURCEA(kIdFilledDialog));
    // No window is made when the override does not create one.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A program that offers help.
class CHelpApp : public CWinApp
{
public:
    // Handling ID_HELP makes the program offer help, which the page construction checks through
    // AfxHelpEnabled.
    afx_msg void OnHelp() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

TEST_F(ExtResDlgTest, PagesOfAProgramThatOffersHelpAskForTheHelpButton)
{
    // This page is made before the program object exists, so it gets no help button.
    CExtResPP without(kIdToolkitPage);
    EXPECT_EQ(without.m_psp.dwFlags & PSP_HASHELP, 0u);
    // Constructing the CWinApp makes it the current program for the page made after it.
    CHelpApp app;
    CExtResPP with(kIdToolkitPage);
    EXPECT_NE(with.m_psp.dwFlags & PSP_HASHELP, 0u);
}

// A sheet that shows the copies it gave the system.
class CProbeSheet : public CExtResPS
{
public:
    int m_nLayoutReady = 0;
    void OnSheetLayoutReady() override { ++m_nLayoutReady; }
    // The sheet's own copies are exposed, as built by BuildPropPageArray.
    const PROPSHEETPAGEA& Copy(int i) const { return m_pageArray[i]; }
};

class CProbePage : public CExtResPP
{
public:
    explicit CProbePage(UINT nIDTemplate) : CExtResPP(nIDTemplate) {}
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CExtResPP::OnInitDialog();
        m_list = Items(::GetDlgItem(m_hWnd, kIdList), false);
        return bResult;
    }
    std::vector<std::string> m_list;
    using CExtResPP::m_hPageTemplateCopy;
};

TEST_F(ExtResDlgTest, ASheetMixingToolkitAndFrameworkPagesPreparesEachItsOwnWay)
{
    CProbeSheet sheet;
    // The constructor masks away the high bits, so the template is kIdToolkitPage.
    CProbePage toolkitPage(0x10000 | kIdToolkitPage); // the high bits are dropped
    // The flag is set after construction because CommonConstruct resets it to 0.
    toolkitPage.m_nDialogInitFlag = 1;
    CPropertyPage frameworkPage(kIdFrameworkPage);
    EXPECT_EQ(toolkitPage.m_psp.dwSize, sizeof(PROPSHEETPAGEA));
    EXPECT_EQ(toolkitPage.m_psp.pszTemplate, MAKEINTRESOURCEA(kIdToolkitPage));
    sheet.AddPage(&toolkitPage);
    sheet.AddPage(&frameworkPage);
    ASSERT_TRUE(sheet.Create(CWnd::FromHandle(m_hHost)));
    kxgui::PumpUntilIdle();

    // the toolkit page runs from its prepared copy, the other as it was
    const PROPSHEETPAGEA& toolkitCopy = sheet.Copy(0);
    EXPECT_NE(toolkitCopy.dwFlags & PSP_DLGINDIRECT, 0u);
    ASSERT_NE(toolkitPage.m_hPageTemplateCopy, nullptr);
    // Locking an already locked block again returns the same address, and the extra lock is undone
    // just below.
    EXPECT_EQ(toolkitCopy.pResource, ::GlobalLock(toolkitPage.m_hPageTemplateCopy));
    ::GlobalUnlock(toolkitPage.m_hPageTemplateCopy);
    // Only the sheet's copy was changed, so the page's structure still names its template.
    EXPECT_EQ(toolkitPage.m_psp.dwFlags & PSP_DLGINDIRECT, 0u); // its own structure is untouched
    const PROPSHEETPAGEA& frameworkCopy = sheet.Copy(1);
    EXPECT_EQ(frameworkCopy.dwFlags & PSP_DLGINDIRECT, 0u);
    EXPECT_EQ(frameworkCopy.pszTemplate, MAKEINTRESOURCEA(kIdFrameworkPage));

    ASSERT_NE(toolkitPage.m_hWnd, nullptr);
    EXPECT_EQ(toolkitPage.m_list, std::vector<std::string>{"Paged"});
    // The framework page's window is created only when it becomes the active page.
    EXPECT_TRUE(sheet.SetActivePage(1));
    kxgui::PumpUntilIdle();
    EXPECT_NE(frameworkPage.m_hWnd, nullptr);
    EXPECT_GE(sheet.m_nLayoutReady, 1);

    // the toolkit page shows the sheet's font
    CString sSheetFace;
    WORD nSheetSize = 0;
    ASSERT_TRUE(GetPropertySheetFont(sSheetFace, nSheetSize, false));
    LOGFONTA lf = {};
    ::GetObjectA(reinterpret_cast<HFONT>(toolkitPage.SendMessage(WM_GETFONT)), sizeof(lf), &lf);
    // The toolkit page has the sheet face because PreparePageTemplate changed its font.
    EXPECT_STREQ(lf.lfFaceName, sSheetFace);
    sheet.DestroyWindow();
}

// The text on the sheet's first tab; empty when there is no tab.
std::string FirstTabText(CPropertySheet& sheet)
{
    CWnd* pTabs = sheet.GetTabControl();
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    // An empty string is returned when there is no tab control or the item cannot be read.
    if (pTabs == nullptr || !::SendMessageA(pTabs->m_hWnd, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        return std::string();
    return text;
}

// A copy of a template whose caption is replaced by one of the same length.
// The template's bytes with one caption of the same length put in place of
// another; empty when the template has no such caption.
std::vector<BYTE> WithCaption(const DLGTEMPLATE* pTemplate, const char* from, const char* to)
{
    // The size is found with the same 0x10000 bound as in-memory templates, so the copy covers the
    // whole template.
    const UINT cb = CDialogTemplate::GetTemplateSize(pTemplate, 0x10000);
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(pTemplate), reinterpret_cast<const BYTE*>(pTemplate) + cb);
    std::vector<BYTE> wideFrom, wideTo;
    // Template strings are UTF-16, so each ASCII character is widened with a zero high byte.
    for (const char* p = from; *p; ++p)
        wideFrom.insert(wideFrom.end(), {(BYTE)*p, 0});
    for (const char* p = to; *p; ++p)
        wideTo.insert(wideTo.end(), {(BYTE)*p, 0});
    auto at = std::search(bytes.begin(), bytes.end(), wideFrom.begin(), wideFrom.end());
    // Captions must have the same length so the template's layout and size stay the same;
    // otherwise nothing is returned.
    if (at == bytes.end() || wideFrom.size() != wideTo.size())
        return {};
    std::copy(wideTo.begin(), wideTo.end(), at);
    return bytes;
}

HGLOBAL GlobalCopy(const std::vector<BYTE>& bytes)
{
    if (bytes.empty())
        return nullptr;
    // The copy is a movable block like the toolkit's own template copies, so the page can lock and
    // free it in the same way.
    HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(::GlobalLock(hCopy), bytes.data(), bytes.size());
    ::GlobalUnlock(hCopy);
    return hCopy;
}

// Gives back a template of its own, which it keeps.
class CRecaptionedDialog : public CProbeDialog
{
public:
    CRecaptionedDialog() : CProbeDialog(kIdFilledDialog) {}
    const DLGTEMPLATE* PrepareTemplate(const DLGTEMPLATE* pTemplate) override
    {
        ++m_nPrepared;
        m_template = WithCaption(pTemplate, "Filled from its data", "Prepared by override");
        // The member vector keeps the returned bytes alive until the window exists; nothing is
        // returned through m_hPreparedTemplate, so the base frees nothing of it.
        return m_template.empty() ? pTemplate : reinterpret_cast<const DLGTEMPLATE*>(m_template.data());
    }
    BOOL OnInitDialog() override
    {
        // The caption is read before the base initialisation, and it is the caption the prepared
        // template gave the window.
        GetWindowText(m_sCaption);
        return CProbeDialog::OnInitDialog();
    }
    int m_nPrepared = 0;
    CString m_sCaption;
    std::vector<BYTE> m_template;
};

class CRecaptionedPage : public CExtResPP
{
public:
    CRecaptionedPage() : CExtResPP(kIdToolkitPage) {}
    HGLOBAL PreparePageTemplate(const DLGTEMPLATE* pTemplate, bool bWizard) override
    {
        ++m_nPrepared;
        m_bWizard = bWizard;
        // The returned handle becomes the page's template copy, which the page locks and later
        // frees.
        return GlobalCopy(WithCaption(pTemplate, "Toolkit page", "Changed page"));
    }
    int m_nPrepared = 0;
    // The field starts as true, so the test can show that false was passed for a non-wizard sheet.
    bool m_bWizard = true;
};

// Derived bases replace a template through the operations as they are
// declared, and the copies they give back are what the windows are made of.
TEST_F(ExtResDlgTest, OverriddenTemplatePreparationIsUsed)
{
    CRecaptionedDialog dlg;
    dlg.m_pParentWnd = CWnd::FromHandle(m_hHost);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nPrepared, 1);
    EXPECT_STREQ(dlg.m_sCaption, "Prepared by override");

    CProbeSheet sheet;
    CRecaptionedPage page;
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(CWnd::FromHandle(m_hHost)));
    kxgui::PumpUntilIdle();
    // The page is prepared once, while the sheet builds its page array.
    EXPECT_EQ(page.m_nPrepared, 1);
    EXPECT_FALSE(page.m_bWizard);
    EXPECT_EQ(FirstTabText(sheet), "Changed page");
    sheet.DestroyWindow();
}

TEST_F(ExtResDlgTest, TheHelpIdIsTheTemplateIdOnlyBelow0x10000)
{
    CExtResPP page(0x10000 | kIdToolkitPage);
    // Because the constructor masks first, the id is below 0x10000 and becomes the help id.
    EXPECT_EQ(page.m_nIDHelp, kIdToolkitPage); // the constructor uses the low 16 bits
    page.m_nIDHelp = 7;
    // CommonConstruct called directly with a wide id leaves the help id alone but still masks the
    // template name.
    page.CommonConstruct(0x12345, 0);
    EXPECT_EQ(page.m_nIDHelp, 7u);
    EXPECT_EQ(page.m_psp.pszTemplate, MAKEINTRESOURCEA(0x2345));
    page.CommonConstruct(0x123, 0);
    EXPECT_EQ(page.m_nIDHelp, 0x123u);
}

// A caption id names the tab even when its string is missing: the tab is
// then blank. Without a caption id the template's caption names it.
TEST_F(ExtResDlgTest, ACaptionIdTitlesThePageEvenWithoutItsString)
{
    CExtResPP titled(kIdToolkitPage, 102);
    EXPECT_NE(titled.m_psp.dwFlags & PSP_USETITLE, 0u);
    // The page's title is the caption string's own text.
    EXPECT_STREQ(titled.m_psp.pszTitle, "Only a prompt");

    CExtResPP blank(kIdToolkitPage, 0x7FFF); // no such string
    EXPECT_NE(blank.m_psp.dwFlags & PSP_USETITLE, 0u);
    ASSERT_NE(blank.m_psp.pszTitle, nullptr);
    // When the string is missing the title is still set, and it is empty.
    EXPECT_STREQ(blank.m_psp.pszTitle, "");

    CExtResPP untitled(kIdToolkitPage, 0);
    EXPECT_EQ(untitled.m_psp.dwFlags & PSP_USETITLE, 0u);
    CExtResPS sheet;
    sheet.AddPage(&untitled);
    ASSERT_TRUE(sheet.Create(CWnd::FromHandle(m_hHost)));
    kxgui::PumpUntilIdle();
    // Without a caption id the tab shows the caption from the page's template.
    EXPECT_EQ(FirstTabText(sheet), "Toolkit page");
    sheet.DestroyWindow();
}

TEST_F(ExtResDlgTest, APageFromAnInMemoryTemplateRunsNoDialogInitData)
{
    UINT cb = 0;
    const DLGTEMPLATE* pTemplate = TemplateResource(kIdToolkitPage, cb);
    CProbePage page(kIdToolkitPage);
    page.m_nDialogInitFlag = 1;
    PROPSHEETPAGEA psp = page.m_psp;
    psp.dwFlags |= PSP_DLGINDIRECT;
    psp.pResource = pTemplate;
    page.PreProcessPageTemplate(psp, false);
    // An in-memory template clears the dialog-init flag that was set earlier.
    EXPECT_EQ(page.m_nDialogInitFlag, 0u);
    EXPECT_NE(psp.dwFlags & PSP_DLGINDIRECT, 0u);
}

// The resource handle belongs to the module the resource manager found it
// in; the page structure may name another, which must not be read through.
TEST_F(ExtResDlgTest, APageTemplateIsLoadedFromTheModuleItWasFoundIn)
{
    CProbePage page(kIdToolkitPage);
    PROPSHEETPAGEA psp = page.m_psp;
    // The structure names a different module, which PreProcessPageTemplate must not load from.
    psp.hInstance = ::GetModuleHandleA("kernel32.dll");
    ASSERT_NE(psp.hInstance, nullptr);
    ASSERT_NE(psp.hInstance, AfxGetResourceHandle());
    page.PreProcessPageTemplate(psp, false);
    ASSERT_NE(psp.dwFlags & PSP_DLGINDIRECT, 0u);
    ASSERT_NE(psp.pResource, nullptr);
    // Replacing the caption with itself finds the toolkit page's caption, so the template came
    // from the module where it was found.
    EXPECT_FALSE(WithCaption(psp.pResource, "Toolkit page", "Toolkit page").empty());
}

} // namespace
