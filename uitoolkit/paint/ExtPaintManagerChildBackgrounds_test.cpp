// Which child controls show their parent's background: the class and button
// kind table, the task-band override, and a push button in a themed dialog
// whose unpainted corners show the dialog's background, not a seam.
#include "uitoolkit/controls/ExtResizableDialog.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace paint_manager_child_backgrounds_test
{

// One table row: a window class, the style bits the child is created with, and whether it takes
// its parent's background while the task-band colours are unread.
struct ChildCase
{
    const char* pszClass;
    DWORD dwStyle;
    bool bInherits;
};

// Button kinds other than push box and owner-drawn inherit, as do statics, trackbars and tab
// controls; edits and list boxes do not. BS_PUSHBUTTON is zero, so the first row is a plain push
// button.
const ChildCase kChildCases[] = {
    {"Button", BS_PUSHBUTTON, true},
    {"Button", BS_DEFPUSHBUTTON, true},
    {"Button", BS_CHECKBOX, true},
    {"Button", BS_AUTOCHECKBOX, true},
    {"Button", BS_RADIOBUTTON, true},
    {"Button", BS_3STATE, true},
    {"Button", BS_AUTO3STATE, true},
    {"Button", BS_GROUPBOX, true},
    {"Button", BS_AUTORADIOBUTTON, true},
    {"Button", BS_PUSHBOX, false},
    {"Button", BS_OWNERDRAW, false},
    {"Static", SS_LEFT, true},
    {"msctls_trackbar32", 0, true},
    {"SysTabControl32", 0, true},
    {"Edit", 0, false},
    {"ListBox", 0, false},
};

// Each test gets a fresh parent window. The global TaskBandColorsRead flag is saved and put back,
// because the tests change it.
class ChildBackgrounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hParent = kxgui::CreateTestWindow(200, 100, "children");
        ASSERT_NE(m_hParent, nullptr);
        m_bTaskBand = g_PaintManager.OsFlags.TaskBandColorsRead;
    }
    void TearDown() override
    {
        g_PaintManager.OsFlags.TaskBandColorsRead = m_bTaskBand;
        ::DestroyWindow(m_hParent);
    }
    HWND MakeChild(const ChildCase& c)
    {
        // The case's style is OR-ed onto a visible child style; with style 0 the class's default
        // kind is made.
        return ::CreateWindowExA(0, c.pszClass, "child", WS_CHILD | WS_VISIBLE | c.dwStyle, 4, 4, 60, 20, m_hParent,
                                 nullptr, ::GetModuleHandleA(nullptr), nullptr);
    }

    HWND m_hParent = nullptr;
    bool m_bTaskBand = false;
};

TEST_F(ChildBackgrounds, ClassAndButtonKindDecide)
{
    // With the flag cleared, only the class and the button kind decide the answer, for both the
    // query and the enumeration filter.
    g_PaintManager.OsFlags.TaskBandColorsRead = false;
    for (const ChildCase& c : kChildCases)
    {
        const HWND hChild = MakeChild(c);
        ASSERT_NE(hChild, nullptr) << c.pszClass << " " << c.dwStyle;
        EXPECT_EQ(CExtPaintManager::HasInheritedBackground(hChild), c.bInherits) << c.pszClass << " " << c.dwStyle;
        EXPECT_EQ(CExtPaintManager::InheritedBackgroundChildFilter(nullptr, m_hParent, hChild, 0), c.bInherits)
            << c.pszClass << " " << c.dwStyle;
        ::DestroyWindow(hChild);
    }
}

TEST_F(ChildBackgrounds, EveryButtonOnceTheTaskBandColoursAreRead)
{
    g_PaintManager.OsFlags.TaskBandColorsRead = true;
    for (const ChildCase& c : kChildCases)
    {
        const HWND hChild = MakeChild(c);
        ASSERT_NE(hChild, nullptr) << c.pszClass << " " << c.dwStyle;
        // Once the flag is set, any Button inherits, so BS_PUSHBOX and BS_OWNERDRAW flip to true,
        // while Edit and ListBox keep the table's false.
        const bool bExpected = lstrcmpiA(c.pszClass, "Button") == 0 || c.bInherits;
        EXPECT_EQ(CExtPaintManager::HasInheritedBackground(hChild), bExpected) << c.pszClass << " " << c.dwStyle;
        ::DestroyWindow(hChild);
    }
}

// A push button that paints only its face, inset from its edges, as a
// rounded system button does: its corners are the parent's to paint.
const COLORREF kFace = RGB(250, 20, 160);
const int kInset = 4;
WNDPROC g_pfnButtonProc = nullptr;

// Subclass procedure: WM_ERASEBKGND is reported as handled without erasing anything, and WM_PAINT
// fills only the client rectangle shrunk by kInset on every side, leaving a kInset-wide ring
// unpainted. Every other message goes to the button's own procedure.
LRESULT CALLBACK FaceOnlyButtonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return ::CallWindowProcA(g_pfnButtonProc, hWnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(hWnd, &ps);
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    ::InflateRect(&rc, -kInset, -kInset);
    ::SetBkColor(hDC, kFace);
    ::ExtTextOutA(hDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    ::EndPaint(hWnd, &ps);
    return 0;
}

// True when red, green and blue each differ by at most nTolerance; for example, RGB(10,20,30) and
// RGB(14,20,25) are near at a tolerance of 5.
bool Near(COLORREF a, COLORREF b, int nTolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

class CPushButtonsDialog : public CExtResizableDialog
{
public:
    CPushButtonsDialog() : CExtResizableDialog(0x7A00) {}
};

TEST(ChildBackgroundsInDialogs, PushButtonCornersShowTheDialogsBackground)
{
    CWinApp app("Kestrelux");
    CPushButtonsDialog dlg;
    ASSERT_TRUE(dlg.Create(0x7A00));
    const HWND hButton = ::GetDlgItem(dlg.m_hWnd, 0x7A02);
    ASSERT_NE(hButton, nullptr);
    // Keeps the previous window procedure so FaceOnlyButtonProc can forward to it.
    g_pfnButtonProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FaceOnlyButtonProc)));
    dlg.ShowWindow(SW_SHOW);
    for (int nTheme : {2, 3})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        // a stale picture under the button would show as this colour
        {
            // Black is painted straight over the client area, so any part the redraw skips keeps
            // it, and the checks on clrBeside and the corner would catch it.
            CClientDC dc(&dlg);
            CRect rc;
            dlg.GetClientRect(&rc);
            dc.FillSolidRect(&rc, RGB(0, 0, 0));
        }
        ::SetWindowPos(dlg.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Invalidates and erases the dialog and every child, then paints at once; the pump then
        // drains anything still queued.
        dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(dlg.m_hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        kxgui::SaveArtifact(shot, std::string("push_button_corners_") + ExtTestThemeName(nTheme) + ".png");
        CRect rcButton;
        ::GetWindowRect(hButton, &rcButton);
        dlg.ScreenToClient(&rcButton);
        // One pixel in from the button's top-left corner, inside the unpainted ring, so it shows
        // whatever the dialog painted there. clrBeside, two pixels left of the button, is plain
        // dialog background.
        const CPoint ptCorner(rcButton.left + 1, rcButton.top + 1);
        const COLORREF clrBeside = shot.At(rcButton.left - 2, ptCorner.y);
        EXPECT_EQ(shot.At(rcButton.CenterPoint().x, rcButton.CenterPoint().y), kFace) << ExtTestThemeName(nTheme);
        EXPECT_NE(clrBeside, RGB(0, 0, 0)) << ExtTestThemeName(nTheme);
        EXPECT_TRUE(Near(shot.At(ptCorner.x, ptCorner.y), clrBeside, 6))
            << ExtTestThemeName(nTheme) << ": the corner shows " << std::hex << shot.At(ptCorner.x, ptCorner.y)
            << ", the dialog beside it " << clrBeside;
    }
    dlg.DestroyWindow();
    // Installs null, as the other fixtures do on tear-down.
    g_PaintManager.InstallPaintManager(nullptr);
}

} // namespace
