// The options sheet driven with real input: a modeless sheet for the pages'
// rules (saved as OK saves them), and the options command run modally and
// answered with OK or Cancel, the registry section compared before and
// after and the open documents' views counted.
#include "DvdGui/source/OptionsSheet.h"

#include "DVD/source/button.h"
#include "DvdGui/source/DvdDoc.h"
#include "DvdGui/source/Resource.h"
#include "controls/custom/SelectFolderDialog.h"
#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/View.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/DialogSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace
{

// This is the options section as it lies under the current user once SetUp gives the app its
// registry key; it is deleted before and after each test.
constexpr const char* kSheetOptionsKeyPath = "Software\\Brannwick\\Kestrelux\\Kestrelux Options";

// Every value of the options section as text.
std::map<std::string, std::string> SectionValues()
{
    std::map<std::string, std::string> values;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kSheetOptionsKeyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return values;
    // Values are listed by index until RegEnumValueA fails, which happens at the end or at a name
    // or value too big for the buffers.
    for (DWORD i = 0;; ++i)
    {
        char name[256];
        BYTE data[1024];
        // The lengths are reset on each pass because RegEnumValueA overwrites them with the
        // lengths it wrote.
        DWORD cchName = sizeof(name), cbData = sizeof(data), dwType = 0;
        if (::RegEnumValueA(hKey, i, name, &cchName, nullptr, &dwType, data, &cbData) != ERROR_SUCCESS)
            break;
        // The type is prefixed so that a change of type alone counts as a difference, and the data
        // is kept raw with its exact length.
        values[name] = std::to_string(dwType) + ":" + std::string(reinterpret_cast<char*>(data), cbData);
    }
    ::RegCloseKey(hKey);
    return values;
}

int StoredInt(const char* pszKey)
{
    // The default is a value no test stores, so a missing key stands out instead of reading as a
    // plausible option.
    return static_cast<int>(AfxGetApp()->GetProfileInt(OPTIONS_SECTION, pszKey, -12345));
}

std::string WindowText(CWnd* pWnd)
{
    CString s;
    if (pWnd != nullptr)
        pWnd->GetWindowText(s);
    return static_cast<LPCSTR>(s);
}

using kxtest::Then;

class OptionsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The profile goes to the registry; deleting the section gives each test every getter's
        // default.
        m_app.SetRegistryKey("Brannwick");
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kSheetOptionsKeyPath);
        // The paint manager must be in place before any toolkit window is made.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
        m_hMain = kxgui::CreateTestWindow(300, 200, "Kestrelux main");
        m_main.Attach(m_hMain);
        // The test window becomes the app's main window, so the sheet and its dialogs have an
        // owner.
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // Pending dialog steps are stopped before the windows they might touch are destroyed.
        kxtest::CancelDialogSteps();
        if (m_pSheet != nullptr && m_pSheet->m_hWnd != nullptr)
            m_pSheet->DestroyWindow();
        m_pSheet.reset();
        m_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_main.Detach());
        kxgui::PumpUntilIdle();
        g_PaintManager.InstallPaintManager(nullptr);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kSheetOptionsKeyPath);
        // Reapplying with the section gone resets the globals that tests change.
        ApplyOptions();
    }
    static void Store(const char* pszKey, int nValue) { AfxGetApp()->WriteProfileInt(OPTIONS_SECTION, pszKey, nValue); }
    void OpenSheet()
    {
        m_pSheet = std::make_unique<COptionsSheet>(&m_main);
        // The sheet is modeless, so the test can drive its controls and call SavePages directly.
        ASSERT_TRUE(m_pSheet->Create(&m_main, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME));
        kxgui::Activate(m_pSheet->m_hWnd);
        Pump();
    }
    void Pump()
    {
        // Each pumped message goes through the sheet's pre-translate chain, so dialog keys reach
        // it as they would in a modal loop.
        kxgui::PumpUntilIdle([this](MSG& msg) { return CWnd::WalkPreTranslateTree(m_pSheet->m_hWnd, &msg) != FALSE; });
    }
    void ShowPage(int nPage)
    {
        m_pSheet->SetActivePage(nPage);
        Pump();
    }
    CWnd* Item(CPropertyPage& page, UINT nId) { return page.GetDlgItem(nId); }
    void ClickItem(CPropertyPage& page, UINT nId)
    {
        CWnd* pWnd = Item(page, nId);
        ASSERT_NE(nullptr, pWnd);
        CRect rc;
        pWnd->GetClientRect(&rc);
        // The click lands 6 px in from the left at mid-height.
        kxgui::Click(pWnd->m_hWnd, {6, rc.Height() / 2});
        Pump();
    }
    // A closed drop-down list moves its selection with the arrow keys.
    void PickWithKeys(CPropertyPage& page, UINT nId, WORD vk, int nTimes = 1)
    {
        Item(page, nId)->SetFocus();
        for (int i = 0; i < nTimes; ++i)
            kxgui::PressKey(vk);
        Pump();
    }
    void TypeInto(CPropertyPage& page, UINT nId, const char* pszText)
    {
        CEdit* pEdit = static_cast<CEdit*>(Item(page, nId));
        pEdit->SetFocus();
        // Select-all and Delete empty the edit first; each key typed then raises its own change
        // notice, so the page sees every intermediate text.
        pEdit->SetSel(0, -1);
        kxgui::PressKey(VK_DELETE);
        kxgui::TypeText(pszText);
        Pump();
    }
    // Answers the next dialog other than the sheet with the step.
    kxgui::DialogAnswerer AnswerOtherDialog(std::function<void(HWND)> step)
    {
        return kxgui::DialogAnswerer(
            [this, step](HWND hDialog)
            {
                // The sheet itself is skipped; any other dialog is handed to Then with the step,
                // and 0 is returned in both cases.
                if (hDialog != m_pSheet->m_hWnd)
                    Then(hDialog, step);
                return 0;
            });
    }
    std::string ComboText(CPropertyPage& page, UINT nId) { return WindowText(Item(page, nId)); }

    CWinApp m_app{"Kestrelux"};
    HWND m_hMain = nullptr;
    CWnd m_main;
    std::unique_ptr<COptionsSheet> m_pSheet;
};

TEST_F(OptionsSheetTest, CaptionPagesAndButtons)
{
    OpenSheet();
    EXPECT_EQ("Kestrelux options", WindowText(m_pSheet.get()));
    CWnd* pTab = m_pSheet->GetTabControl();
    // There are two pages, in AddPage order: Import/Export, then Format.
    ASSERT_EQ(2, pTab->SendMessage(TCM_GETITEMCOUNT));
    std::string names[2];
    for (int i = 0; i < 2; ++i)
    {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        pTab->SendMessage(TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        names[i] = text;
    }
    EXPECT_EQ("Import/Export", names[0]);
    EXPECT_EQ("Format", names[1]);
    CWnd* pApply = m_pSheet->GetDlgItem(0x3021);
    // A sheet made with PSH_NOAPPLYNOW must show no control with this ID.
    EXPECT_TRUE(pApply == nullptr || !pApply->IsWindowVisible());
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_pSheet->m_hWnd, false), "options_import_export.png");
    // each page fills the tabs' display area and leaves the tabs in sight
    for (int nPage = 0; nPage < 2; ++nPage)
    {
        ShowPage(nPage);
        CRect rcDisplay;
        pTab->GetClientRect(&rcDisplay);
        // With FALSE, TCM_ADJUSTRECT turns the tab control's client rectangle into its display
        // area.
        pTab->SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rcDisplay));
        pTab->ClientToScreen(&rcDisplay);
        CRect rcPage;
        m_pSheet->GetActivePage()->GetWindowRect(&rcPage);
        EXPECT_EQ(rcDisplay, rcPage) << nPage;
        CRect rcItem;
        pTab->SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcItem));
        pTab->ClientToScreen(&rcItem);
        // The first tab's bottom must not reach below the page's top.
        EXPECT_LE(rcItem.bottom, rcPage.top) << nPage;
    }
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_pSheet->m_hWnd, false), "options_format.png");
}

// The sheet carries its caption from construction on, before any window.
TEST_F(OptionsSheetTest, AConstructedSheetHoldsItsCaption)
{
    COptionsSheet sheet(&m_main);
    ASSERT_NE(sheet.m_psh.pszCaption, nullptr);
    EXPECT_STREQ(sheet.m_psh.pszCaption, "Kestrelux options");
}

TEST_F(OptionsSheetTest, WidensToTheDesktopButNeverGrowsTaller)
{
    OpenSheet();
    ASSERT_TRUE(m_pSheet->IsLayoutInitialized());
    CRect rcBefore;
    m_pSheet->GetWindowRect(&rcBefore);
    MINMAXINFO info = {};
    m_pSheet->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    CRect rcDesktop;
    ::GetClientRect(::GetDesktopWindow(), &rcDesktop);
    // These expectations mirror COptionsSheet::InitLayout: desktop width, the opening height, and
    // the desktop's origin and size.
    EXPECT_EQ(rcDesktop.Width(), info.ptMaxTrackSize.x);
    EXPECT_EQ(rcBefore.Height(), info.ptMaxTrackSize.y);
    EXPECT_EQ(CPoint(rcDesktop.TopLeft()), CPoint(info.ptMaxPosition));
    EXPECT_EQ(rcDesktop.Size(), CSize(info.ptMaxSize.x, info.ptMaxSize.y));
    // The sheet is asked to grow 120 wider and 80 taller; only the width is accepted.
    m_pSheet->SetWindowPos(nullptr, 0, 0, rcBefore.Width() + 120, rcBefore.Height() + 80, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    CRect rcAfter;
    m_pSheet->GetWindowRect(&rcAfter);
    EXPECT_EQ(rcBefore.Width() + 120, rcAfter.Width());
    EXPECT_EQ(rcBefore.Height(), rcAfter.Height());
}

TEST_F(OptionsSheetTest, FormatPageRules)
{
    // 3 is no revision item and 8000 is a custom size.
    Store("REV", 3);
    Store("SZ", 8000);
    Store("SB", 1);
    OpenSheet();
    ShowPage(1);
    COptionsFormatPage& page = m_pSheet->m_pageFormat;
    // a stored 3 is no item: "don't keep", written as 0
    EXPECT_EQ("don't keep", ComboText(page, 1004));
    // The default "BLDP" of 3 shows as "outside".
    EXPECT_EQ("outside", ComboText(page, 1003));
    EXPECT_EQ("Custom", ComboText(page, 1001));
    EXPECT_EQ("8000", WindowText(Item(page, 1002)));
    EXPECT_TRUE(Item(page, 1002)->IsWindowEnabled());

    // "DVD5" then "Custom" brings the custom number back
    PickWithKeys(page, 1001, VK_UP);
    EXPECT_EQ("DVD5", ComboText(page, 1001));
    EXPECT_EQ("4486", WindowText(Item(page, 1002)));
    EXPECT_FALSE(Item(page, 1002)->IsWindowEnabled());
    // Returning to Custom brings back the remembered 8000.
    PickWithKeys(page, 1001, VK_DOWN);
    EXPECT_EQ("8000", WindowText(Item(page, 1002)));
    EXPECT_EQ(8000, page.m_nTargetSize);

    // only positive numbers change the size
    TypeInto(page, 1002, "7000");
    EXPECT_EQ(7000, page.m_nTargetSize);
    // Each bad text follows 7000, and none of them changes the size.
    for (const char* pszBad : {"abc", "0", ""})
    {
        TypeInto(page, 1002, pszBad);
        EXPECT_EQ(7000, page.m_nTargetSize) << pszBad;
    }

    // Skipping blank frames goes from the stored 1 to off, and show sizes goes from the default 1
    // to off.
    ClickItem(page, 1026); // skip blank frames off
    ClickItem(page, 1051); // show sizes off
    EXPECT_EQ(0, static_cast<CButton*>(Item(page, 1026))->GetCheck());
    // Two presses of VK_UP move from index 3 ("outside") to index 1.
    PickWithKeys(page, 1003, VK_UP, 2); // "center"
    EXPECT_EQ("center", ComboText(page, 1003));
    kxgui::SaveArtifact(kxgui::CaptureScreen(m_pSheet->m_hWnd, false), "options_format_edited.png");
    m_pSheet->SavePages();
    EXPECT_EQ(0, StoredInt("REV"));
    EXPECT_EQ(7000, StoredInt("SZ"));
    EXPECT_EQ(0, StoredInt("SB"));
    EXPECT_EQ(0, StoredInt("OPSS"));
    // Left untouched, this keeps its default of 1.
    EXPECT_EQ(1, StoredInt("OPSPI"));
    EXPECT_EQ(1, StoredInt("BLDP"));
}

TEST_F(OptionsSheetTest, ImportExportPageRules)
{
    // 10 lies between the items 6 and 18.
    Store("INC", 10);
    Store("CUT", 0);
    OpenSheet();
    COptionsImportExportPage& page = m_pSheet->m_pageImportExport;
    EXPECT_EQ("9 sec", ComboText(page, 1004));
    EXPECT_FALSE(Item(page, 1010)->IsWindowEnabled());
    m_pSheet->SavePages();
    // shown as the nearest item above, but kept unless an item is picked
    EXPECT_EQ(10, StoredInt("INC"));

    // VK_DOWN moves from "9 sec" to "15 sec", whose data is 30.
    PickWithKeys(page, 1004, VK_DOWN);
    EXPECT_EQ("15 sec", ComboText(page, 1004));
    ClickItem(page, 1003); // cut motion menus on
    EXPECT_TRUE(Item(page, 1010)->IsWindowEnabled());
    TypeInto(page, 1010, "12");
    // "0" is stored as typed, but the getter below reads it back as 1.
    TypeInto(page, 1009, "0");
    TypeInto(page, 1011, "D:\\out");
    m_pSheet->SavePages();
    EXPECT_EQ(30, StoredInt("INC"));
    EXPECT_EQ(1, StoredInt("CUT"));
    EXPECT_EQ(12, StoredInt("MDUR"));
    EXPECT_EQ(0, StoredInt("DUR"));
    EXPECT_EQ(1, GetOptionSceneCutDuration());
    EXPECT_STREQ("D:\\out", GetOptionExportFolder());
}

TEST_F(OptionsSheetTest, SelectButtonStoresTheChosenFolder)
{
    OpenSheet();
    COptionsImportExportPage& page = m_pSheet->m_pageImportExport;
    std::string caption, field;
    {
        // The braces end the answerer's life right after the click.
        kxgui::DialogAnswerer answerer = AnswerOtherDialog(
            [&](HWND hDlg)
            {
                char text[MAX_PATH * 2] = "";
                ::GetWindowTextA(hDlg, text, sizeof(text));
                caption = text;
                ::GetDlgItemTextA(hDlg, IDC_SELECT_FOLDER_EDIT, text, sizeof(text));
                field = text;
                ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        // 1045 is the third row's button, whose title is checked below.
        ClickItem(page, 1045);
    }
    EXPECT_EQ("Select default directory for test DVD export", caption);
    ASSERT_FALSE(field.empty());
    // The chosen folder reaches the edit through SetDlgItemText and reaches the member through
    // that edit's change notice.
    const std::string shown = WindowText(Item(page, 1013));
    EXPECT_FALSE(shown.empty());
    m_pSheet->SavePages();
    EXPECT_STREQ(shown.c_str(), GetOptionTestExportFolder());
}

LOGFONTA SampleFont(CPropertyPage& page)
{
    LOGFONTA lf = {};
    // WM_GETFONT returns the font that the label was given.
    const HFONT hFont = reinterpret_cast<HFONT>(page.GetDlgItem(1041)->SendMessage(WM_GETFONT));
    ::GetObjectA(hFont, sizeof(lf), &lf);
    return lf;
}

TEST_F(OptionsSheetTest, FontButtonsChangeTheSample)
{
    OpenSheet();
    ShowPage(1);
    COptionsFormatPage& page = m_pSheet->m_pageFormat;
    std::string caption;
    {
        kxgui::DialogAnswerer answerer = AnswerOtherDialog(
            [&](HWND hDlg)
            {
                char text[64] = "";
                ::GetWindowTextA(hDlg, text, sizeof(text));
                caption = text;
                ::CheckDlgButton(hDlg, 1041, BST_CHECKED);
                ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(1041, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, 1041)));
                ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        ClickItem(page, 1040);
    }
    EXPECT_EQ("Font", caption);
    EXPECT_NE(0, SampleFont(page).lfUnderline);
    // Reset must give the stock face and height with no underline.
    ClickItem(page, 1042);
    LOGFONTA lfStock = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lfStock), &lfStock);
    const LOGFONTA lfSample = SampleFont(page);
    EXPECT_EQ(0, lfSample.lfUnderline);
    EXPECT_STREQ(lfStock.lfFaceName, lfSample.lfFaceName);
    EXPECT_EQ(lfStock.lfHeight, lfSample.lfHeight);
}

// What the sample shows after a font change is what a fresh paint of the
// page shows: nothing of the text in the font before.
TEST_F(OptionsSheetTest, SampleShowsOnlyTheNewFont)
{
    OpenSheet();
    ShowPage(1);
    COptionsFormatPage& page = m_pSheet->m_pageFormat;
    CWnd* pSample = Item(page, 1041);
    ASSERT_NE(nullptr, pSample);
    const auto shown = [&]
    {
        Pump();
        return kxgui::CaptureScreen(pSample->m_hWnd, false);
    };
    const auto fresh = [&]
    {
        page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return shown();
    };
    // a big font first, so that the stock font's text lies well inside it
    LOGFONTA lf = SampleFont(page);
    // A 22-pixel bold font is set straight on the page's copy, bypassing the font dialog.
    lf.lfHeight = -22;
    lf.lfWeight = FW_BOLD;
    page.m_font.DeleteObject();
    ASSERT_TRUE(page.m_font.CreateFontIndirect(&lf));
    pSample->SetFont(&page.m_font);
    // This captures the big font after a full repaint.
    const kxgui::PixelBuffer big = fresh();
    ClickItem(page, 1042);
    // No forced repaint happens here, only the invalidation that ShowSampleFont makes itself.
    const kxgui::PixelBuffer afterReset = shown();
    ASSERT_FALSE(afterReset.IsEmpty());
    kxgui::SaveArtifact(afterReset, "options_sample_after_reset.png");
    EXPECT_TRUE(afterReset.pixels != big.pixels);
    // A reset sample must match a full repaint pixel for pixel.
    EXPECT_TRUE(afterReset.pixels == fresh().pixels) << "text of the font before stays under the sample";
}

// The options command, answered once the sheet is up.
class CCountingView : public CView
{
public:
    void OnDraw(CDC*) override {}
    // OnUpdate counts calls; one UpdateAllViews per document should reach each view once.
    void OnUpdate(CView*, LPARAM, CObject*) override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

TEST_F(OptionsSheetTest, CancelLeavesTheRegistryAsItWas)
{
    Store("REV", 3);
    Store("INC", 10);
    AfxGetApp()->WriteProfileString(OPTIONS_SECTION, "IMP", "C:\\dvd");
    // The snapshot is taken after the stores, so it holds exactly what Cancel must keep.
    const auto before = SectionValues();
    kxgui::DialogAnswerer answerer(
        [&](HWND hSheet)
        {
            // Cancel is posted once the sheet is shown.
            Then(hSheet, [](HWND hWnd) { ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
            return 0;
        });
    const CString sFontBefore = GetOptionFont().ToString();
    RunOptionsSheet(&m_main);
    // The sheet must be the only dialog seen.
    EXPECT_EQ(1u, answerer.Seen().size());
    EXPECT_EQ(before, SectionValues());
    EXPECT_STREQ(sFontBefore, GetOptionFont().ToString());
}

TEST_F(OptionsSheetTest, OkSavesAppliesAndUpdatesEveryView)
{
    Store("REV", 3);
    Store("INC", 1);
    CMultiDocTemplate* pTemplate =
        new CMultiDocTemplate(0, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CView));
    m_app.AddDocTemplate(pTemplate);
    // The documents and views are locals, so they are removed from the template and documents at
    // the end of the test.
    CDocument docs[2];
    CCountingView views[2][2];
    for (int d = 0; d < 2; ++d)
    {
        pTemplate->AddDocument(&docs[d]);
        for (CCountingView& view : views[d])
            docs[d].AddView(&view);
    }
    // These values are ones the options cannot produce, so a change shows that ApplyOptions ran.
    g_nRevisionLimit = 77;
    g_nBovShortestDuration = 6;
    kxgui::DialogAnswerer answerer(
        [&](HWND hSheet)
        {
            Then(hSheet,
                 [](HWND hWnd)
                 {
                     // the format page corrects what it shows once it opens
                     ::SendMessageA(hWnd, PSM_SETCURSEL, 1, 0);
                     ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                 });
            return 0;
        });
    RunOptionsSheet(&m_main);
    EXPECT_EQ(0, StoredInt("REV"));
    // The stored 1 matches the ".5 sec" item and is saved unchanged.
    EXPECT_EQ(1, StoredInt("INC"));
    // The Format page opened, so it saved its default size.
    EXPECT_EQ(4486, StoredInt("SZ"));
    EXPECT_EQ(0, g_nRevisionLimit);
    // This 1 comes from "INC" through ApplyOptions.
    EXPECT_EQ(1, g_nBovShortestDuration);
    for (auto& docViews : views)
        for (CCountingView& view : docViews)
            EXPECT_EQ(1, view.m_nUpdates);
    for (int d = 0; d < 2; ++d)
    {
        for (CCountingView& view : views[d])
            docs[d].RemoveView(&view);
        pTemplate->RemoveDocument(&docs[d]);
    }
}

} // namespace
