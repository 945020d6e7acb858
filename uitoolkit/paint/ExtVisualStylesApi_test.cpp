// The visual-styles wrapper over fake entry points: reuse of open theme
// data, closing, the Luna scheme and task-band colours, and the native XP
// theme's colours that follow them.
#include "uitoolkit/paint/ExtVisualStylesApi.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/FakeLunaStyle.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace visual_styles_api_test
{

// Shared state for the fake theme entry points; SetUp resets it before each test, so every test
// starts with no opens, no closes, a Luna file with the HomeStead colour name, all seven colours
// available and theming on.
struct FakeUxTheme
{
    int nOpened = 0;
    std::vector<HTHEME> closed;
    std::wstring lastClassList;
    const wchar_t* pszFile = L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
    const wchar_t* pszColor = L"HomeStead";
    int nColorsAvailable = 7;
    BOOL bThemed = TRUE;
};
FakeUxTheme g_fake;

HTHEME WINAPI FakeOpen(HWND, LPCWSTR pszClassList)
{
    g_fake.lastClassList = pszClassList;
    // Each open returns the running open count as the handle, so handles are never null and differ
    // per open: the first is 1, the second 2, and so on, which lets tests tell a reused handle
    // from a new one.
    return reinterpret_cast<HTHEME>(static_cast<INT_PTR>(++g_fake.nOpened));
}
HRESULT WINAPI FakeClose(HTHEME hTheme)
{
    g_fake.closed.push_back(hTheme);
    return S_OK;
}
HRESULT WINAPI FakeThemeName(LPWSTR pszFile, int nFile, LPWSTR pszColor, int nColor, LPWSTR, int)
{
    std::wcsncpy(pszFile, g_fake.pszFile, nFile - 1);
    std::wcsncpy(pszColor, g_fake.pszColor, nColor - 1);
    return S_OK;
}
HRESULT WINAPI FakeColor(HTHEME, int nPart, int, int nProperty, COLORREF* pColor)
{
    // The fake answers only for part 2 and for the first nColorsAvailable of these ids; entry i
    // yields RGB(i, 10*i, 20*i), so index 6 gives RGB(6, 60, 120). With nColorsAvailable at 5, the
    // last two ids fail with E_FAIL.
    static const int kProperties[7] = {3804, 3805, 3806, 3807, 3808, 3821, 3823};
    for (int i = 0; i < g_fake.nColorsAvailable; ++i)
        if (nPart == 2 && kProperties[i] == nProperty)
        {
            *pColor = RGB(i, 10 * i, 20 * i);
            return S_OK;
        }
    return E_FAIL;
}
BOOL WINAPI FakeIsAppThemed()
{
    return g_fake.bThemed;
}

class VisualStylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Assigning a fresh FakeUxTheme undoes any file, colour, count or theming changes an
        // earlier test made to the global.
        g_fake = FakeUxTheme();
        m_api.m_pfnOpenThemeData = FakeOpen;
        m_api.m_pfnCloseThemeData = FakeClose;
    }
    CExtVisualStylesApi m_api;
};

TEST_F(VisualStylesTest, ReusesDataOfAListThatStartsWithTheOneAskedForTheSameLivingWindow)
{
    HWND hWnd = kxgui::CreateTestWindow(50, 50);
    const HTHEME h1 = m_api.OpenThemeData(hWnd, L"BUTTON");
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(m_api.OpenThemeData(hWnd, L"BUTTON"), h1);
    // The second request for the same list and window reached no platform open, so the count stays
    // at 1.
    EXPECT_EQ(g_fake.nOpened, 1);

    // a longer list is opened anew; asking for its start then reuses it
    const HTHEME h2 = m_api.OpenThemeData(hWnd, L"BUTTON;TASKBAND");
    EXPECT_NE(h2, h1);
    EXPECT_EQ(m_api.OpenThemeData(hWnd, L"BUTTON"), h2);
    EXPECT_EQ(g_fake.nOpened, 2);
    // The wrapper keeps one open theme, so opening the longer list closed h1 first.
    EXPECT_EQ(g_fake.closed, std::vector<HTHEME>{h1});

    // the lists are compared as they are spelt
    const HTHEME hLower = m_api.OpenThemeData(hWnd, L"button");
    EXPECT_NE(hLower, h2);
    EXPECT_EQ(g_fake.nOpened, 3);
    // "button" is not treated as equal to "BUTTON", so h2 was closed and a fourth handle opened
    // next: "BUTTON;TASKBAND" does not start with "button".
    EXPECT_EQ(g_fake.closed, (std::vector<HTHEME>{h1, h2}));
    EXPECT_NE(m_api.OpenThemeData(hWnd, L"BUTTON;TASKBAND"), hLower);
    EXPECT_EQ(g_fake.nOpened, 4);

    // another window opens its own
    HWND hOther = kxgui::CreateTestWindow(50, 50);
    const HTHEME h3 = m_api.OpenThemeData(hOther, L"BUTTON");
    // Same list, different window: the wrapper opens a new handle rather than reusing h2.
    EXPECT_NE(h3, h2);
    ::DestroyWindow(hOther);

    // a null list takes the window's class name
    m_api.OpenThemeData(hWnd, nullptr);
    // With a null list the fake still received a non-empty name, the test window's class, which is
    // not "BUTTON".
    EXPECT_FALSE(g_fake.lastClassList.empty());
    EXPECT_NE(g_fake.lastClassList, L"BUTTON");

    // data whose window is gone are dropped without the platform
    ::DestroyWindow(hWnd);
    g_fake.closed.clear();
    // The window was destroyed first, so CloseThemeData clears its state, returns 0 and never
    // calls the platform close. A second call with nothing open also returns 0.
    EXPECT_EQ(m_api.CloseThemeData(), 0);
    EXPECT_TRUE(g_fake.closed.empty());
    EXPECT_EQ(m_api.m_hTheme, nullptr);
    EXPECT_EQ(m_api.CloseThemeData(), 0);
}

TEST_F(VisualStylesTest, OverlongListIsNeverReused)
{
    // A 200-character list is opened anew on every call and passed whole to the platform.
    std::wstring longList(200, L'A');
    const HTHEME h1 = m_api.OpenThemeData(::GetDesktopWindow(), longList.c_str());
    const HTHEME h2 = m_api.OpenThemeData(::GetDesktopWindow(), longList.c_str());
    EXPECT_NE(h1, h2);
    EXPECT_EQ(g_fake.lastClassList, longList);
}

// A platform CloseThemeData that faults: it writes through a null pointer.
HRESULT WINAPI FaultingClose(HTHEME hTheme)
{
    g_fake.closed.push_back(hTheme);
    // volatile keeps the write through the null pointer from being optimised away, so the call
    // really faults.
    int* volatile pNowhere = nullptr;
    *pNowhere = 1;
    return S_OK;
}

TEST_F(VisualStylesTest, FaultInThePlatformsCloseIsCaughtAndAnsweredAsOne)
{
    HWND hWnd = kxgui::CreateTestWindow(50, 50);
    ASSERT_NE(m_api.OpenThemeData(hWnd, L"BUTTON"), nullptr);
    m_api.m_pfnCloseThemeData = FaultingClose;
    // CloseThemeHandle catches the fault inside the platform close and returns 1 instead of
    // letting it escape.
    EXPECT_EQ(m_api.CloseThemeHandle(m_api.m_hTheme), 1);
    ASSERT_EQ(g_fake.closed.size(), 1u);

    // closing the open data faults too: the handle is still let go
    EXPECT_EQ(m_api.CloseThemeData(), 1);
    EXPECT_EQ(g_fake.closed.size(), 2u);
    EXPECT_EQ(m_api.m_hTheme, nullptr);
    EXPECT_EQ(m_api.m_hWndTheme, nullptr);

    // and the wrapper goes on working, faults included
    m_api.m_pfnCloseThemeData = FakeClose;
    const HTHEME hTheme = m_api.OpenThemeData(hWnd, L"BUTTON");
    EXPECT_NE(hTheme, nullptr);
    // Two, not one: SetUp reset the count, and this is the second open in this test.
    EXPECT_EQ(g_fake.nOpened, 2);
    EXPECT_EQ(m_api.CloseThemeData(), S_OK);
    EXPECT_EQ(g_fake.closed.back(), hTheme);
    m_api.OpenThemeData(hWnd, L"BUTTON");
    m_api.m_pfnCloseThemeData = FaultingClose;
    // The fault is caught again after normal use, so catching does not depend on it being the
    // first close.
    EXPECT_EQ(m_api.CloseThemeData(), 1);
    ::DestroyWindow(hWnd);
}

TEST_F(VisualStylesTest, MissingEntryPointsAnswerNeutrally)
{
    CExtVisualStylesApi none;
    none.m_hLibrary = nullptr;
    none.m_pfnOpenThemeData = nullptr;
    none.m_pfnDrawThemeBackground = nullptr;
    none.m_pfnIsAppThemed = nullptr;
    none.m_pfnIsThemeActive = nullptr;
    EXPECT_EQ(none.OpenThemeData(nullptr, L"BUTTON"), nullptr);
    EXPECT_EQ(none.DrawThemeBackground(nullptr, 1, 1, nullptr, nullptr), S_FALSE);
    EXPECT_FALSE(none.IsAppThemed());
    // With no library, IsAvailable is false whatever the entry points are.
    EXPECT_FALSE(none.IsAvailable());
}

struct FakeAvailability
{
    BOOL bActive = TRUE;
    // 7 sets the controls bit, so by default the app properties do not block availability.
    DWORD dwAppProperties = 7;
    std::wstring drawnText;
    int nDrawnCount = 0;
};
FakeAvailability g_avail;
BOOL WINAPI FakeIsThemeActive()
{
    return g_avail.bActive;
}
DWORD WINAPI FakeAppProperties()
{
    return g_avail.dwAppProperties;
}
HRESULT WINAPI FakeDrawText(HTHEME, HDC, int, int, LPCWSTR pszText, int nCount, DWORD, DWORD, const RECT*)
{
    // Records "(null)" when the text pointer is null, so a test can see that a null text was
    // forwarded unchanged.
    g_avail.drawnText = pszText != nullptr ? pszText : L"(null)";
    g_avail.nDrawnCount = nCount;
    return S_OK;
}

// Themed controls need the library, an active theme that lets controls be
// themed, and the common controls of version 6 or later.
TEST_F(VisualStylesTest, AvailableOnlyWithThemedControlsOfVersionSix)
{
    struct
    {
        bool bLibrary;
        BOOL bActive;
        DWORD dwAppProperties, dwComCtlVersion;
        bool bAvailable;
    } cases[] = {
        {true, TRUE, 7, 0x00060000, true},   {true, TRUE, 2, 0x0006000A, true},
        {true, TRUE, 7, 0x00050052, false}, // 5.82
        {true, TRUE, 5, 0x00060000, false}, // no STAP_ALLOW_CONTROLS
        {true, FALSE, 7, 0x00060000, false}, {false, TRUE, 7, 0x00060000, false},
    };
    for (const auto& c : cases)
    {
        g_avail = FakeAvailability();
        g_avail.bActive = c.bActive;
        g_avail.dwAppProperties = c.dwAppProperties;
        CExtVisualStylesApi api;
        // A non-null handle value only satisfies the library check; no module is loaded.
        api.m_hLibrary = c.bLibrary ? reinterpret_cast<HMODULE>(1) : nullptr;
        api.m_pfnIsThemeActive = FakeIsThemeActive;
        api.m_pfnGetThemeAppProperties = FakeAppProperties;
        api.m_dwComCtlVersion = c.dwComCtlVersion;
        EXPECT_EQ(api.IsAvailable(), c.bAvailable)
            << c.bLibrary << c.bActive << " " << c.dwAppProperties << " " << std::hex << c.dwComCtlVersion;
        // Cleared before api goes out of scope, because the value 1 is no loaded module.
        api.m_hLibrary = nullptr;
    }
}

// Every forwarder answers S_FALSE, or false and 0 for the queries, without
// its entry point; the ANSI text reaches the platform as wide characters.
TEST_F(VisualStylesTest, ForwardersWithAndWithoutTheirEntryPoints)
{
    CExtVisualStylesApi api;
    api.m_hLibrary = nullptr;
    api.m_pfnDrawThemeText = nullptr;
    api.m_pfnGetThemeColor = nullptr;
    api.m_pfnGetCurrentThemeName = nullptr;
    api.m_pfnIsThemeActive = nullptr;
    api.m_pfnGetThemeAppProperties = nullptr;
    COLORREF clr = 0;
    WCHAR szFile[8] = {}, szColor[8] = {};
    EXPECT_EQ(api.DrawThemeTextW(nullptr, 1, 1, L"x", 1, 0, 0, nullptr), S_FALSE);
    EXPECT_EQ(api.DrawThemeText(nullptr, 1, 1, "x", 1, 0, 0, nullptr), S_FALSE);
    EXPECT_EQ(api.GetThemeColor(1, 1, 3804, &clr), S_FALSE);
    EXPECT_EQ(api.GetCurrentThemeName(szFile, 8, szColor, 8, nullptr, 0), S_FALSE);
    EXPECT_FALSE(api.IsThemeActive());
    EXPECT_EQ(api.GetThemeAppProperties(), 0u);

    g_avail = FakeAvailability();
    api.m_pfnDrawThemeText = FakeDrawText;
    // The ANSI caption reaches the fake as wide characters, and the -1 count is passed through
    // unchanged.
    EXPECT_EQ(api.DrawThemeText(nullptr, 1, 1, "Caption text", -1, 0, 0, nullptr), S_OK);
    EXPECT_EQ(g_avail.drawnText, L"Caption text");
    EXPECT_EQ(g_avail.nDrawnCount, -1);
    // A null ANSI text is forwarded as null rather than converted.
    EXPECT_EQ(api.DrawThemeText(nullptr, 1, 1, nullptr, 0, 0, 0, nullptr), S_OK);
    EXPECT_EQ(g_avail.drawnText, L"(null)");
}

// The holder's wrapper with fake entry points, put back afterwards.
class LunaTest : public VisualStylesTest
{
protected:
    void SetUp() override
    {
        VisualStylesTest::SetUp();
        // The holder's wrapper gets the fake entry points; resetting m_fake in TearDown puts the
        // previous ones back.
        m_fake = std::make_unique<kxtest::ScopedVisualStylesFake>(FakeOpen, FakeClose, FakeThemeName, FakeColor,
                                                                  FakeIsAppThemed);
        // 32 bits per pixel lets the native XP manager use the Luna colours; the test later drops
        // to 8 bits to show the classic table.
        ExtTestHooks().nScreenBitsPerPixel = 32;
    }
    void TearDown() override
    {
        m_fake.reset();
        // Hooks and the installed manager are reset so later tests see defaults.
        ExtTestHooks() = ExtPaintTestHooks();
        g_PaintManager.InstallPaintManager(nullptr);
    }
    std::unique_ptr<kxtest::ScopedVisualStylesFake> m_fake;
};

TEST_F(LunaTest, SchemeAndTaskBandColours)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerNativeXP));
    // A Luna file with the HomeStead colour name is detected as the olive scheme when the native
    // XP manager is installed.
    EXPECT_EQ(g_PaintManager.LunaScheme, CExtPaintManagerHolder::LunaOlive);
    EXPECT_TRUE(g_PaintManager.OsFlags.TaskBandColorsRead);
    EXPECT_EQ(g_PaintManager.TaskBandColors[6], RGB(6, 60, 120));
    // Task-band colours are read by opening "TASKBAND", and the data is closed again afterwards.
    EXPECT_EQ(g_fake.lastClassList, L"TASKBAND");
    EXPECT_EQ(g_PaintManager.VisualStyles.m_hTheme, nullptr); // closed again
    EXPECT_TRUE(g_PaintManager->IsLunaSchemeUsed());
    // These values come from the olive scheme, not from the system colours.
    EXPECT_EQ(g_PaintManager->GetColor(1012), RGB(204, 217, 173));
    EXPECT_EQ(g_PaintManager->GetColor(1021), RGB(150, 168, 103));

    // Studio 2005 does not take the olive scheme, Office 2003 does
    EXPECT_FALSE(CExtPaintManagerStudio2005().IsLunaSchemeUsed());
    EXPECT_TRUE(CExtPaintManagerOffice2003().IsLunaSchemeUsed());

    // at 8 bits the native theme keeps the classic table
    ExtTestHooks().nScreenBitsPerPixel = 8;
    g_PaintManager->InitColorTable();
    // At 8 bits, rebuilding the table makes 1012 fall back to the window colour.
    EXPECT_EQ(g_PaintManager->GetColor(1012), g_PaintManager->GetColor(COLOR_WINDOW));
}

TEST_F(LunaTest, OtherStylesAndMissingColours)
{
    g_fake.pszFile = L"C:\\Themes\\Royale.msstyles";
    g_fake.pszColor = L"NormalColor";
    g_fake.nColorsAvailable = 7;
    g_PaintManager.DetectLunaScheme();
    // A file other than Luna gives no scheme, yet all seven task-band colours are still read.
    EXPECT_EQ(g_PaintManager.LunaScheme, CExtPaintManagerHolder::LunaNone);
    EXPECT_TRUE(g_PaintManager.OsFlags.TaskBandColorsRead);

    g_fake.pszFile = L"luna.msstyles";
    g_fake.pszColor = L"Metallic";
    // The lower-case "luna" file still matches, and Metallic maps to silver. With only five
    // colours answering, the read fails and the flag stays false.
    g_fake.nColorsAvailable = 5;
    g_PaintManager.DetectLunaScheme();
    EXPECT_EQ(g_PaintManager.LunaScheme, CExtPaintManagerHolder::LunaSilver);
    EXPECT_FALSE(g_PaintManager.OsFlags.TaskBandColorsRead);

    g_fake.bThemed = FALSE;
    // With the app not themed, detection yields no scheme whatever the file and colour names are.
    g_PaintManager.DetectLunaScheme();
    EXPECT_EQ(g_PaintManager.LunaScheme, CExtPaintManagerHolder::LunaNone);
    EXPECT_FALSE(CExtPaintManagerXP().IsLunaSchemeUsed());
}

} // namespace
