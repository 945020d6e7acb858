// Dialog templates in memory: fonts read and replaced in both layouts, the
// items kept usable, damaged templates refused.
#include "framework/win/Dialog.h"
#include "framework/win/DialogTemplate.h"
#include "framework/win/WinThread.h"
#include "framework/win/testapp/TestAppRes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A classic template: popup with a font (none when face is null), one button.
std::vector<BYTE> ClassicTemplate(const wchar_t* face = L"Arial", WORD size = 9)
{
    // Bytes go in little-endian order, low byte first, which is how the template is read in
    // memory; dword is two words, low half first.
    std::vector<BYTE> b;
    auto word = [&b](WORD w)
    {
        b.push_back(static_cast<BYTE>(w & 0xFF));
        b.push_back(static_cast<BYTE>(w >> 8));
    };
    auto dword = [&](DWORD d)
    {
        word(static_cast<WORD>(d & 0xFFFF));
        word(static_cast<WORD>(d >> 16));
    };
    // Strings in a dialog template are UTF-16 code units, each run ending in a zero word.
    auto text = [&](const wchar_t* s)
    {
        for (; *s; ++s)
            word(static_cast<WORD>(*s));
        word(0);
    };
    // DS_SETFONT is set only when a face is given; without it the header has no point size or face
    // field, so GetFont and WantsSystemFont find no font.
    dword(WS_POPUP | WS_CAPTION | (face ? DS_SETFONT : 0));
    dword(0);
    // One item follows, then x, y, cx and cy in dialog units.
    word(1); // one item
    word(0), word(0), word(100), word(40);
    word(0); // no menu
    word(0); // default class
    text(L"Classic");
    // The classic layout stores just the point size and face name here, with no weight, italic or
    // charset fields.
    if (face)
    {
        word(size);
        text(face);
    }
    // Each item must start on a DWORD boundary. Without a font the header ends at byte 38 (18
    // fixed, 2 menu, 2 class, 16 for "Classic"), so two zero bytes pad it to 40; with "Arial" at
    // size 9 it ends at 52 and needs none.
    while (b.size() % 4)
        b.push_back(0);
    dword(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    dword(0);
    word(5), word(5), word(50), word(14);
    word(IDOK);
    // 0xFFFF followed by an ordinal names a predefined class by its number instead of by a string.
    word(0xFFFF), word(0x0080); // button class
    text(L"OK");
    // A zero count of creation data ends the item, giving 82 bytes in all with "Arial".
    word(0); // no creation data
    return b;
}

TEST(DialogTemplateTest, FontsAreReadAndReplacedInBothLayouts)
{
    CDialogTemplate ex;
    ASSERT_TRUE(ex.Load(MAKEINTRESOURCEA(IDD_TEST_DIALOG)));
    CString face;
    WORD size = 0;
    ASSERT_TRUE(ex.GetFont(face, size));
    EXPECT_STREQ(face, "MS Shell Dlg");
    EXPECT_EQ(size, 8);

    std::vector<BYTE> classicBytes = ClassicTemplate();
    CDialogTemplate classic(reinterpret_cast<const DLGTEMPLATE*>(classicBytes.data()),
                            static_cast<UINT>(classicBytes.size()));
    // The size found by walking the items must equal the bytes built, 82 here, so nothing past the
    // last item is counted.
    EXPECT_EQ(classic.m_dwTemplateSize, classicBytes.size());
    ASSERT_TRUE(classic.GetFont(face, size));
    EXPECT_STREQ(face, "Arial");
    EXPECT_EQ(size, 9);

    // A new face changes the header's length and moves every item, so both templates get a longer
    // and then a shorter name.
    for (CDialogTemplate* pTemplate : {&ex, &classic})
    {
        // a longer and a shorter name both keep the items aligned
        for (const char* name : {"Courier New Long Name", "X"})
        {
            ASSERT_TRUE(pTemplate->SetFont(name, 11));
            ASSERT_TRUE(pTemplate->GetFont(face, size));
            EXPECT_STREQ(face, name);
            EXPECT_EQ(size, 11);
            // Walking the rewritten items must end exactly at the stored size; an item left off
            // its DWORD boundary or cut short would make the two differ.
            EXPECT_EQ(CDialogTemplate::GetTemplateSize(pTemplate->GetTemplate(), pTemplate->m_dwTemplateSize),
                      pTemplate->m_dwTemplateSize);
        }
    }
    // With no size given, the GUI font's own size is used; afterwards the template has a font and
    // m_bSystemFont records the swap.
    EXPECT_TRUE(ex.SetSystemFont());
    EXPECT_TRUE(ex.m_bSystemFont);
    EXPECT_TRUE(ex.HasFont());
}

TEST(DialogTemplateTest, ADialogMadeFromTheChangedTemplateHasItsControls)
{
    CWinApp app("Kestrelux");
    CDialogTemplate tmpl;
    ASSERT_TRUE(tmpl.Load(MAKEINTRESOURCEA(IDD_TEST_DIALOG)));
    ASSERT_TRUE(tmpl.SetFont("Tahoma", 10));
    CDialog dlg;
    // The pointer type only fits the call; the bytes are still the template as SetFont left it.
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(tmpl.GetTemplate())));
    // Controls found by ID show that the item list survived the font being rewritten.
    EXPECT_NE(::GetDlgItem(dlg.m_hWnd, IDC_TEST_EDIT), nullptr);
    EXPECT_NE(::GetDlgItem(dlg.m_hWnd, IDCANCEL), nullptr);
    dlg.DestroyWindow();
}

TEST(DialogTemplateTest, TheSystemFontReplacesNoneAndTheOldFacesOnDbcsSystems)
{
    // Each row gives a face (null meaning no DS_SETFONT), its size, whether the system is DBCS,
    // and the expected answer and size. "MS Shell Dlg" is replaced only on a DBCS system and then
    // takes size 0, the system font's own, while "MS Sans Serif" and "Helv" keep their sizes of 10
    // and 9; "Tahoma" is never replaced.
    struct
    {
        const wchar_t* face;
        WORD size;
        bool dbcs;
        bool wanted;
        WORD wantedSize;
    } cases[] = {
        {nullptr, 0, false, true, 0},           {nullptr, 0, true, true, 0},
        {L"MS Shell Dlg", 8, false, false, 0},  {L"MS Shell Dlg", 8, true, true, 0},
        {L"MS Sans Serif", 10, true, true, 10}, {L"Helv", 9, true, true, 9},
        {L"Tahoma", 8, true, false, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<BYTE> bytes = ClassicTemplate(c.face, c.size);
        // The size starts at 99 so that a call which never writes it would show up in the check.
        WORD size = 99;
        EXPECT_EQ(CDialogTemplate::WantsSystemFont(reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                                   static_cast<UINT>(bytes.size()), c.dbcs, size),
                  c.wanted)
            << (c.face ? "face" : "no font") << " dbcs " << c.dbcs << " size " << c.size;
        EXPECT_EQ(size, c.wantedSize) << (c.face ? "face" : "no font") << " size " << c.size;
    }
}

TEST(DialogTemplateTest, ADialogFromATemplateWithoutAFontHasTheSystemsDialogFont)
{
    CWinApp app("Kestrelux");
    std::vector<BYTE> bytes = ClassicTemplate(nullptr);
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data())));
    LOGFONTA lfDialog = {}, lfSystem = {};
    const HFONT hFont = reinterpret_cast<HFONT>(dlg.SendMessage(WM_GETFONT));
    // A null from WM_GETFONT means the dialog uses the system font rather than a font made from a
    // face, which is not what this test expects.
    ASSERT_NE(hFont, nullptr) << "the system's bold font has no handle of its own";
    ASSERT_TRUE(::GetObjectA(hFont, sizeof(lfDialog), &lfDialog));
    ASSERT_TRUE(::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lfSystem), &lfSystem));
    // The dialog's face must match the stock DEFAULT_GUI_FONT's.
    EXPECT_STREQ(lfDialog.lfFaceName, lfSystem.lfFaceName);
    EXPECT_NE(::GetDlgItem(dlg.m_hWnd, IDOK), nullptr);
    dlg.DestroyWindow();
}

TEST(DialogTemplateTest, DamagedTemplatesAreRefused)
{
    std::vector<BYTE> good = ClassicTemplate();
    // Each cut ends the bytes somewhere different: 0 leaves nothing, 10 stops inside the fixed
    // header, 20 loses the class word, 40 stops after the point size but before the face, and size
    // minus 1 loses the last byte of the item's creation-data count.
    for (size_t cut : {size_t(0), size_t(10), size_t(20), size_t(40), good.size() - 1})
    {
        CDialogTemplate tmpl;
        EXPECT_FALSE(tmpl.SetTemplate(reinterpret_cast<const DLGTEMPLATE*>(good.data()), static_cast<UINT>(cut)))
            << cut;
        // A refused template leaves the object empty, so SetFont on it must fail too.
        EXPECT_EQ(tmpl.GetTemplate(), nullptr);
        EXPECT_FALSE(tmpl.SetFont("Arial", 8));
    }
    // a title without its terminator
    std::vector<BYTE> open(good.begin(), good.begin() + 30);
    CString face;
    WORD size;
    // Thirty bytes end four characters into "Classic", whose terminator would start at byte 38, so
    // the title runs off the end and must be refused.
    EXPECT_FALSE(CDialogTemplate::GetFont(reinterpret_cast<const DLGTEMPLATE*>(open.data()),
                                          static_cast<UINT>(open.size()), face, size));
}

} // namespace
