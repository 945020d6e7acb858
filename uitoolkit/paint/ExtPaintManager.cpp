/*
 * Implements the theme objects that paint the toolkit's parts, and the process-wide holder that
 * owns the current theme. The holder's constructor reads the system version into flags, detects
 * the Luna colour scheme, and looks up optional drawing and window functions in msimg32 and
 * user32. It then installs an XP theme as the default. Installing a theme, and each relayed system
 * notification, rebuilds the theme in a fixed order: system fonts (which also re-detect the scheme
 * and refresh system colours and brushes), then the colour table, then the mixed fill brushes that
 * read that table. Test hooks can replace the system colours, the default font face and the
 * reported bit depths.
 */
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"

#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "uitoolkit/bars/ExtStatusControlBar.h"
#include "uitoolkit/bars/ExtTabMdiWnd.h"
#include "uitoolkit/bars/ExtTabWnd.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/docking/ExtControlBar.h"

#include <shlwapi.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

// The holder is made before every other process-wide object of the toolkit
// (those that ask it for the theme while they start) and before any window.
CExtPaintManagerHolder g_PaintManager __attribute__((init_priority(200)));

// These runtime-class entries let InstallPaintManager create the default XP theme by class when it
// is given none. The second argument of each names its base, so Studio2005 derives from
// Office2003, which derives from XP.
IMPLEMENT_DYNCREATE(CExtPaintManager, CObject)
IMPLEMENT_DYNCREATE(CExtPaintManagerXP, CExtPaintManager)
IMPLEMENT_DYNCREATE(CExtPaintManagerOffice2003, CExtPaintManagerXP)
IMPLEMENT_DYNCREATE(CExtPaintManagerStudio2005, CExtPaintManagerOffice2003)
IMPLEMENT_DYNCREATE(CExtPaintManagerNativeXP, CExtPaintManager)

ExtPaintTestHooks& ExtTestHooks()
{
    // A function-local static is built on its first call. So the hooks exist even when the
    // holder's constructor reaches them during static initialisation, through the default font and
    // system colour code.
    static ExtPaintTestHooks hooks;
    return hooks;
}

namespace
{

// The non-client metrics as the systems before Vista lay them out: newer
// headers add a field that older systems reject.
const UINT kNonClientMetricsSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);

// Stops the enumeration at the family named by lParam.
int CALLBACK FindFace(const LOGFONTA* pLogFont, const TEXTMETRICA*, DWORD, LPARAM lParam)
{
    // EnumFontFamiliesA returns the last value the callback gave. Returning 0 on a
    // case-insensitive face match therefore both stops the walk and makes the caller see 0; every
    // other family returns 1 and keeps the walk going.
    return lstrcmpiA(pLogFont->lfFaceName, reinterpret_cast<LPCSTR>(lParam)) == 0 ? 0 : 1;
}

// The old handle is deleted first, so if creation fails the font is left without a handle instead
// of keeping its previous face.
void ReplaceFont(CFont& font, const LOGFONTA& logFont)
{
    font.DeleteObject();
    font.CreateFontIndirect(&logFont);
}

// Starts zeroed, so if GetObject fails the caller gets a zeroed structure.
LOGFONTA DescribeFont(const CFont& font)
{
    LOGFONTA logFont = {};
    font.GetObject(sizeof(logFont), &logFont);
    return logFont;
}

// Caps only negative (character) heights that are larger than 11: -14 becomes -11, -9 stays -9,
// and a positive cell height passes through unchanged.
LOGFONTA SmallFont(LOGFONTA logFont)
{
    if (logFont.lfHeight < -11)
        logFont.lfHeight = -11;
    return logFont;
}

} // namespace

// ---- construction ----

CExtPaintManager::CExtPaintManager()
{
    // Reads the holder's version flags, which the holder's constructor sets before it creates the
    // first theme.
    ThemeOptions.UseTahoma = g_PaintManager.OsFlags.Win2000OrLater;
    ColorIndexMap.InitHashTable(17);
    // LOGPALETTE carries one entry itself, so 251 more give the 252 slots filled by 7 red, 6 green
    // and 6 blue levels.
    struct
    {
        LOGPALETTE header;
        PALETTEENTRY more[251];
    } palette = {};
    // GDI expects 0x300 as the palette version.
    palette.header.palVersion = 0x300;
    palette.header.palNumEntries = 252;
    for (int r = 0; r <= 6; ++r)
        for (int g = 0; g <= 5; ++g)
            for (int b = 0; b <= 5; ++b)
            {
                // Red steps in sixths, green and blue in fifths. For r=3, g=2, b=5 the slot is
                // 3*36+2*6+5=125, holding 127, 102, 255.
                PALETTEENTRY& e = palette.header.palPalEntry[r * 36 + g * 6 + b];
                e.peRed = static_cast<BYTE>(255 * r / 6);
                e.peGreen = static_cast<BYTE>(255 * g / 5);
                e.peBlue = static_cast<BYTE>(255 * b / 5);
                e.peFlags = 0;
            }
    Palette.CreatePalette(&palette.header);
}

CExtPaintManager::~CExtPaintManager()
{
    // The system brushes belong to the platform; every other GDI object is
    // deleted with its member.
    Colors.RemoveAll();
    Brushes.RemoveAll();
}

// These are XP's four expand-button glyphs. The Office2003 constructor, which runs after this one,
// replaces all four.
CExtPaintManagerXP::CExtPaintManagerXP()
    : ExpandButtonGlyphs{&CExtGlyphBitmap::GlyphDropDownArrow, &CExtGlyphBitmap::GlyphExpandChevrons,
                         &CExtGlyphBitmap::GlyphExpandArrowVert, &CExtGlyphBitmap::GlyphExpandChevronsVert}
{
}

// Runs after the XP constructor, so these settings override XP's for Office2003 and for
// Studio2005, which derives from it.
CExtPaintManagerOffice2003::CExtPaintManagerOffice2003()
{
    XpFlags.IconHoverShadow = false;
    XpFlags.XpFrameOutline = false;
    XpFlags.GradientExpandButton = true;
    ExpandButtonGlyphs[0] = &CExtGlyphBitmap::GlyphExpandArrow2003;
    ExpandButtonGlyphs[1] = &CExtGlyphBitmap::GlyphExpandChevrons2003;
    ExpandButtonGlyphs[2] = &CExtGlyphBitmap::GlyphExpandArrow2003Vert;
    ExpandButtonGlyphs[3] = &CExtGlyphBitmap::GlyphExpandChevrons2003Vert;
    const int gutter[6] = {TC_2003_TOOLBAR_LIGHT,  TC_2003_TOOLBAR_DARK,  TC_2003_TOOLBAR_MID,
                           TC_2003_TOOLBAR2_LIGHT, TC_2003_TOOLBAR2_DARK, TC_2003_TOOLBAR2_MID};
    // Copies exactly six ints, so GutterColorIndices must hold at least six.
    std::memcpy(GutterColorIndices, gutter, sizeof(gutter));
}

// ---- identities and small answers ----

void CExtPaintManager::Serialize(CArchive&)
{
}

// Each of the five classes returns its own number, even where one derives from another.
int CExtPaintManager::GetThemeId() const
{
    return 1;
}
int CExtPaintManagerXP::GetThemeId() const
{
    return 2;
}
int CExtPaintManagerOffice2003::GetThemeId() const
{
    return 3;
}
int CExtPaintManagerStudio2005::GetThemeId() const
{
    return 4;
}
int CExtPaintManagerNativeXP::GetThemeId() const
{
    return 5;
}

// XP's value of 1 also holds for Office2003 and Studio2005, which do not override it here.
int CExtPaintManager::GetSeparatorHeight()
{
    return 6;
}
int CExtPaintManagerXP::GetSeparatorHeight()
{
    return 1;
}

bool CExtPaintManager::IsLunaSchemeUsed()
{
    return false;
}
// The XP theme and the native XP theme answer alike: any detected scheme
// counts while the visual styles are on.
static bool IsXpFamilyLunaSchemeUsed(CExtPaintManager& pm)
{
    return g_PaintManager.VisualStyles.IsAppThemed() && pm.GetLunaScheme() != CExtPaintManagerHolder::LunaNone;
}
bool CExtPaintManagerXP::IsLunaSchemeUsed()
{
    return IsXpFamilyLunaSchemeUsed(*this);
}
bool CExtPaintManagerNativeXP::IsLunaSchemeUsed()
{
    return IsXpFamilyLunaSchemeUsed(*this);
}
// Unlike the XP family, Office2003 counts a scheme only after DetectLunaScheme has read all seven
// task band colours. Even then, only the blue, olive and silver schemes count.
bool CExtPaintManagerOffice2003::IsLunaSchemeUsed()
{
    if (!g_PaintManager.VisualStyles.IsAppThemed() || !g_PaintManager.OsFlags.TaskBandColorsRead)
        return false;
    const int nScheme = GetLunaScheme();
    return nScheme == CExtPaintManagerHolder::LunaBlue || nScheme == CExtPaintManagerHolder::LunaOlive ||
           nScheme == CExtPaintManagerHolder::LunaSilver;
}
// Same as Office2003, except that the olive scheme does not count.
bool CExtPaintManagerStudio2005::IsLunaSchemeUsed()
{
    if (!g_PaintManager.VisualStyles.IsAppThemed() || !g_PaintManager.OsFlags.TaskBandColorsRead)
        return false;
    const int nScheme = GetLunaScheme();
    return nScheme == CExtPaintManagerHolder::LunaBlue || nScheme == CExtPaintManagerHolder::LunaSilver;
}

// Returns the value cached by the holder's last DetectLunaScheme, which UpdateSystemFonts
// refreshes on every rebuild.
int CExtPaintManager::GetLunaScheme()
{
    return g_PaintManager.LunaScheme;
}

void CExtPaintManager::OnPaintSessionComplete(CObject*, LPARAM)
{
}

LPVOID CExtPaintManager::HandleDialogRequest(LPVOID, CWnd*, bool, LPARAM)
{
    return nullptr;
}

COLORREF CExtPaintManager::GetMenuBackgroundColor(CObject* pHelperSrc, LPARAM lParam)
{
    return GetColor(TC_FACE_NORMAL, pHelperSrc, lParam);
}
COLORREF CExtPaintManagerXP::GetMenuBackgroundColor(CObject* pHelperSrc, LPARAM lParam)
{
    return GetColor(TC_XP_LIGHT_FACE, pHelperSrc, lParam);
}

// The classic theme shifts pressed content one pixel right and down; XP and the themes derived
// from it do not shift it.
void CExtPaintManager::GetPushedContentOffset(SIZE* pSize)
{
    *pSize = {1, 1};
}
void CExtPaintManagerXP::GetPushedContentOffset(SIZE* pSize)
{
    *pSize = {0, 0};
}

void CExtPaintManager::PaintReservedHook(CDC&, const RECT&, int, int, CObject*, LPARAM)
{
}

int CExtPaintManager::GetMenuBorderSize()
{
    return 2;
}
int CExtPaintManagerXP::GetMenuBorderSize()
{
    return 1;
}

bool CExtPaintManager::IsMenuMustCombineParent()
{
    return false;
}
bool CExtPaintManagerXP::IsMenuMustCombineParent()
{
    return true;
}

bool CExtPaintManager::GetExpandButtonStyleBit()
{
    return false;
}
bool CExtPaintManagerXP::GetExpandButtonStyleBit()
{
    return true;
}
bool CExtPaintManagerOffice2003::GetExpandButtonStyleBit()
{
    return false;
}

int CExtPaintManager::GetThemeDockingType()
{
    return 0;
}
int CExtPaintManagerStudio2005::GetThemeDockingType()
{
    return 1;
}

int CExtPaintManager::GetAutoTabStyleOption()
{
    return 0;
}
int CExtPaintManagerStudio2005::GetAutoTabStyleOption()
{
    return 1;
}

SIZE* CExtPaintManager::GetToolBarSizeAdjustment(SIZE* pSize, bool)
{
    *pSize = {0, 0};
    return pSize;
}
// Office2003 toolbars lose one pixel of height when horizontal and nothing when vertical.
SIZE* CExtPaintManagerOffice2003::GetToolBarSizeAdjustment(SIZE* pSize, bool bHorz)
{
    *pSize = {0, bHorz ? -1 : 0};
    return pSize;
}

SIZE* CExtPaintManager::GetToolBarButtonExtraSpace(SIZE* pSize)
{
    *pSize = {0, 0};
    return pSize;
}
SIZE* CExtPaintManagerOffice2003::GetToolBarButtonExtraSpace(SIZE* pSize)
{
    *pSize = {4, 4};
    return pSize;
}

// ---- fonts ----

HFONT CExtPaintManager::CreateDefaultFont(bool bUseTahoma)
{
    NONCLIENTMETRICSA metrics = {};
    // Passes the shorter structure size both in cbSize and as the buffer size. If the call fails,
    // the caller falls back to stock fonts.
    metrics.cbSize = kNonClientMetricsSize;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0))
        return nullptr;
    LOGFONTA logFont = metrics.lfMenuFont;
    // Keeps the menu font from the system metrics, with its charset replaced by what
    // GetTextCharset reports.
    logFont.lfCharSet = static_cast<BYTE>(::GetTextCharset(nullptr));
    // The font enumeration needs a device context to say which families
    // exist: without one it stops at once, as if it had found the face.
    LPCSTR pszFace = ExtTestHooks().pszDefaultFontFace != nullptr ? ExtTestHooks().pszDefaultFontFace : "Tahoma";
    // The face is replaced only when bUseTahoma is set and the face is found; otherwise the system
    // menu face stays. lstrcpynA truncates the name to LF_FACESIZE-1 characters.
    HDC hScreen = ::GetDC(nullptr);
    if (bUseTahoma && hScreen != nullptr &&
        ::EnumFontFamiliesA(hScreen, nullptr, FindFace, reinterpret_cast<LPARAM>(pszFace)) == 0)
        lstrcpynA(logFont.lfFaceName, pszFace, LF_FACESIZE);
    if (hScreen != nullptr)
        ::ReleaseDC(nullptr, hScreen);
    return ::CreateFontIndirectA(&logFont);
}

// Falls back to the stock GUI font and then to the system font, so the result is null only if all
// three fail.
HFONT CExtPaintManager::GetDefaultFontHandle()
{
    HFONT hFont = CreateDefaultFont(ThemeOptions.UseTahoma);
    if (hFont == nullptr)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (hFont == nullptr)
        hFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    return hFont;
}

void CExtPaintManager::UpdateSystemFonts()
{
    // The Luna scheme is refreshed first so that the InitColorTable which follows every call here
    // sees the current scheme.
    g_PaintManager.DetectLunaScheme();
    FontNormal.DeleteObject();
    // The previous FontNormal handle is deleted before the new one is attached. Every font below
    // is derived from FontNormal, so it must be built first.
    FontNormal.Attach(GetDefaultFontHandle());
    LOGFONTA normal = DescribeFont(FontNormal);

    LOGFONTA bold = normal;
    // Weight 900 is FW_HEAVY, heavier than the 700 of FW_BOLD.
    bold.lfWeight = 900;
    ReplaceFont(FontBold, bold);

    LOGFONTA marlett = normal;
    marlett.lfCharSet = SYMBOL_CHARSET;
    marlett.lfWeight = 0;
    // Weight 0 picks the default weight. The height follows the system check-mark size, giving 15
    // when SM_CYMENUCHECK is 16.
    marlett.lfHeight = ::GetSystemMetrics(SM_CYMENUCHECK) - 1;
    lstrcpynA(marlett.lfFaceName, "Marlett", LF_FACESIZE);
    ReplaceFont(FontMarlett, marlett);

    // On Windows 9x and NT4 the four vertical fonts use Arial instead of the normal face.
    const bool bArial = g_PaintManager.OsFlags.Win9x || g_PaintManager.OsFlags.WinNT4;
    LOGFONTA vert = normal;
    // Escapement is in tenths of a degree: 2700 turns the text to 270 degrees, and the 900 below
    // turns it to 90 degrees, one for each vertical reading direction.
    vert.lfEscapement = 2700;
    if (bArial)
        lstrcpynA(vert.lfFaceName, "Arial", LF_FACESIZE);
    ReplaceFont(FontNormalVert, vert);
    LOGFONTA vertRev = vert;
    vertRev.lfEscapement = 900;
    ReplaceFont(FontNormalVertRev, vertRev);

    // The bold vertical fonts start from the created FontBold, so they carry whatever face and
    // weight GDI actually gave it.
    LOGFONTA boldVert = DescribeFont(FontBold);
    boldVert.lfEscapement = 2700;
    if (bArial)
        lstrcpynA(boldVert.lfFaceName, "Arial", LF_FACESIZE);
    ReplaceFont(FontBoldVert, boldVert);
    LOGFONTA boldVertRev = boldVert;
    boldVertRev.lfEscapement = 900;
    ReplaceFont(FontBoldVertRev, boldVertRev);

    // Each of the six small fonts is a created font passed through SmallFont, so it keeps that
    // font's face, weight and escapement.
    ReplaceFont(FontSmall, SmallFont(DescribeFont(FontNormal)));
    ReplaceFont(FontSmallVert, SmallFont(DescribeFont(FontNormalVert)));
    ReplaceFont(FontSmallVertRev, SmallFont(DescribeFont(FontNormalVertRev)));
    ReplaceFont(FontSmallBold, SmallFont(DescribeFont(FontBold)));
    ReplaceFont(FontSmallBoldVert, SmallFont(DescribeFont(FontBoldVert)));
    ReplaceFont(FontSmallBoldVertRev, SmallFont(DescribeFont(FontBoldVertRev)));

    RefreshSystemColors(Colors, SysColor);
    // Grows the table to kSystemColorCount with placeholder entries so the loop below can assign
    // by index. Afterwards every entry is a system brush, which the destructor leaves to the
    // platform.
    while (Brushes.GetSize() < kSystemColorCount)
        Brushes.Add(::GetSysColorBrush(COLOR_3DFACE));
    for (int i = 0; i < kSystemColorCount; ++i)
        Brushes[i] = ::GetSysColorBrush(i);
}

// Both extents are the screen text height plus two. cx comes from the bold or the normal font as
// asked, and cy always from the normal font. With no screen DC, both stay 0.
SIZE& CExtPaintManager::MeasureFontLineExtents(SIZE& size, bool bBold)
{
    size = {0, 0};
    HDC hScreen = ::GetDC(nullptr);
    if (hScreen == nullptr)
        return size;
    TEXTMETRICA tm = {};
    HGDIOBJ hOld = ::SelectObject(hScreen, (bBold ? FontBold : FontNormal).GetSafeHandle());
    ::GetTextMetricsA(hScreen, &tm);
    size.cx = tm.tmHeight + 2;
    ::SelectObject(hScreen, FontNormal.GetSafeHandle());
    ::GetTextMetricsA(hScreen, &tm);
    size.cy = tm.tmHeight + 2;
    ::SelectObject(hScreen, hOld);
    ::ReleaseDC(nullptr, hScreen);
    return size;
}

int CExtPaintManager::GetTextLineExtent(bool bFlag)
{
    SIZE size;
    // Passes false, so cx and cy both measure FontNormal. Either flag then returns its height plus
    // two, e.g. 15 for a 13-pixel font.
    MeasureFontLineExtents(size, false);
    return bFlag ? size.cx : size.cy;
}

// ---- colours and brushes ----

COLORREF CExtPaintManager::SysColor(int nIndex)
{
    // A test hook can replace every system colour the themes read through this function.
    const ExtSysColorFn pfn = ExtTestHooks().pfnSysColor;
    return pfn != nullptr ? pfn(nIndex) : ::GetSysColor(nIndex);
}

// The helper source and lParam are ignored. The index goes through ColorIndexMap into the table
// built by InitColorTable.
COLORREF CExtPaintManager::GetColor(int nIndex, CObject*, LPARAM)
{
    return LookupColorIn(Colors, ColorIndexMap, nIndex);
}

HBRUSH CExtPaintManager::GetBrush(int nIndex)
{
    if (nIndex >= 0 && nIndex < Brushes.GetSize())
        return Brushes[nIndex];
    // An index outside the table gets the face brush instead. The result is null while the table
    // is shorter than kFaceEntry+1, as it is before the first UpdateSystemFonts.
    return Brushes.GetSize() > kFaceEntry ? Brushes[kFaceEntry] : nullptr;
}

void CExtPaintManager::InitColorTable()
{
    InitClassicColors(Colors, ColorIndexMap);
}

void CExtPaintManagerXP::InitColorTable()
{
    // XP draws disabled items with the monochrome state flag and builds its colours from the
    // system colours and the screen depth.
    DisabledDrawStateFlags = DSS_MONO;
    InitXpColors(Colors, ColorIndexMap, SysColor, GetScreenBitsPerPixel());
}

void CExtPaintManagerNativeXP::InitColorTable()
{
    // At 8 bits per pixel or fewer, or without a Luna scheme, the native XP table is built as if
    // there were no scheme.
    const bool bLuna = GetScreenBitsPerPixel() > 8 && IsLunaSchemeUsed();
    InitNativeXpColors(Colors, ColorIndexMap, bLuna ? GetLunaScheme() : CExtPaintManagerHolder::LunaNone);
}

void CExtPaintManager::InitBrushes()
{
    // Deletes the previous brushes so that each can be created again.
    for (CBrush& brush : FillBrushes)
        brush.DeleteObject();
    struct Rule
    {
        int nFrom, nTo, nFifths; // 0 fifths: half-way
        bool bSystem;
    };
    // Each rule mixes two colour indices, read either from the system colours or from the theme
    // table. nFifths sets how far to move from the first colour toward the second.
    static const Rule kRules[MixedBrushCount] = {
        {15, 20, 0, false}, {15, 20, 0, true}, {16, 15, 0, false}, {16, 15, 0, true},
        {15, 20, 3, false}, {15, 20, 3, true}, {16, 15, 2, false}, {16, 15, 2, true},
        {15, 20, 4, false}, {15, 20, 4, true}, {16, 15, 1, false}, {16, 15, 1, true},
    };
    if (GetScreenBitsPerPixel() > 8)
    {
        for (int i = 0; i < MixedBrushCount; ++i)
        {
            const Rule& r = kRules[i];
            const COLORREF from = r.bSystem ? SysColor(r.nFrom) : GetColor(r.nFrom);
            const COLORREF to = r.bSystem ? SysColor(r.nTo) : GetColor(r.nTo);
            // Zero fifths take the midpoint with truncation: 200 to 101 gives 200 + (-99)/2 = 151.
            // Otherwise the step is scaled: 200 to 100 at three fifths gives 200 +
            // MulDivRound(-100, 3, 5) = 140.
            auto mix = [&](int a, int b)
            { return static_cast<BYTE>(r.nFifths == 0 ? a + (b - a) / 2 : a + MulDivRound(b - a, r.nFifths, 5)); };
            FillBrushes[i].CreateSolidBrush(RGB(mix(GetRValue(from), GetRValue(to)),
                                                mix(GetGValue(from), GetGValue(to)),
                                                mix(GetBValue(from), GetBValue(to))));
        }
        return;
    }
    // At 8 bits or fewer, each brush is instead a 16 by 16 pattern that mixes the colours by
    // pixel. Index i of this table pairs with index i of kRules, whose bSystem flag picks the
    // colour source.
    struct Pattern
    {
        int c0, c1, maskX, maskY, exclX, exclY, c2; // -2: the first colour
    };
    static const Pattern kPatterns[MixedBrushCount] = {
        {15, 20, 1, 1, 0, 0, -2}, {15, 20, 1, 1, 0, 0, -2}, {16, 15, 1, 1, 0, 0, -2}, {16, 15, 1, 1, 0, 0, -2},
        {15, 20, 1, 1, 1, 1, 20}, {15, 20, 1, 1, 1, 1, 20}, {16, 15, 1, 1, 1, 1, -2}, {16, 15, 1, 1, 1, 1, -2},
        {15, 20, 1, 1, 2, 2, 20}, {15, 20, 1, 1, 2, 2, 20}, {21, 16, 1, 1, 0, 0, -2}, {21, 16, 1, 1, 0, 0, -2},
    };
    for (int i = 0; i < MixedBrushCount; ++i)
    {
        const Pattern& p = kPatterns[i];
        auto colour = [&](int n) { return kRules[i].bSystem ? SysColor(n) : GetColor(n); };
        const COLORREF c0 = colour(p.c0), c1 = colour(p.c1);
        HBITMAP hBitmap =
            CreateHalftoneBitmap(c0, c1, p.maskX, p.maskY, p.exclX, p.exclY, p.c2 == -2 ? c0 : colour(p.c2));
        // A bitmap that cannot be made leaves that brush without a handle.
        if (hBitmap == nullptr)
            continue;
        FillBrushes[i].Attach(::CreatePatternBrush(hBitmap));
        ::DeleteObject(hBitmap);
    }
}

// Fonts come first, since UpdateSystemFonts also refreshes the Luna scheme and the system colours.
// Then comes the colour table, and last the brushes, which read that table through GetColor.
void CExtPaintManager::OnSysColorChange()
{
    OnPaintSessionComplete(this, 0);
    UpdateSystemFonts();
    InitColorTable();
    InitBrushes();
}

// The four notifications rebuild alike, whatever a theme overrides.
void CExtPaintManager::OnSettingChange(WPARAM, LPARAM)
{
    // The qualified call binds statically, so the base rebuild runs even for a theme that
    // overrides OnSysColorChange.
    CExtPaintManager::OnSysColorChange();
}

void CExtPaintManager::OnDisplayChange(int, int, int)
{
    CExtPaintManager::OnSysColorChange();
}

void CExtPaintManager::OnThemeChanged(WPARAM wParam, LPARAM lParam)
{
    // Goes through the base OnSettingChange, which ends in the same rebuild.
    CExtPaintManager::OnSettingChange(wParam, lParam);
}

// ---- drawing helpers ----

int CExtPaintManager::GetScreenBitsPerPixel()
{
    if (ExtTestHooks().nScreenBitsPerPixel > 0)
        return ExtTestHooks().nScreenBitsPerPixel;
    HDC hScreen = ::GetDC(nullptr);
    // Without a screen DC this reports 0, which InitBrushes and the native XP InitColorTable treat
    // as a low-depth screen.
    const int nBits = hScreen != nullptr ? ::GetDeviceCaps(hScreen, BITSPIXEL) : 0;
    if (hScreen != nullptr)
        ::ReleaseDC(nullptr, hScreen);
    return nBits;
}

// Clips each visible child window out of hDC, so painting the parent leaves the children
// untouched. A filter that returns true keeps that child inside the clip region.
void CExtPaintManager::ExcludeVisibleChildren(HDC hDC, HWND hWndParent, ExcludeChildFilterFn pfnFilter, LPARAM lParam)
{
    if (hDC == nullptr || !::IsWindow(hWndParent))
        return;
    for (HWND hWndChild = ::GetWindow(hWndParent, GW_CHILD); hWndChild != nullptr;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        const LONG nStyle = ::GetWindowLongA(hWndChild, GWL_STYLE);
        if ((nStyle & WS_VISIBLE) == 0 || (nStyle & WS_CHILD) == 0)
            continue;
        RECT rc;
        // A RECT is laid out as two POINTs, so the two calls convert its top-left and bottom-right
        // corners into parent client coordinates. A child whose rectangle cannot be read or
        // converted is skipped.
        if (!::GetWindowRect(hWndChild, &rc) || !::ScreenToClient(hWndParent, reinterpret_cast<POINT*>(&rc.left)) ||
            !::ScreenToClient(hWndParent, reinterpret_cast<POINT*>(&rc.right)))
            continue;
        if (pfnFilter == nullptr || !pfnFilter(hDC, hWndParent, hWndChild, lParam))
            ::ExcludeClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    }
}

int CExtPaintManager::GetDcBitsPerPixel(CDC& dc)
{
    if (ExtTestHooks().nDcBitsPerPixel > 0)
        return ExtTestHooks().nDcBitsPerPixel;
    return dc.GetDeviceCaps(BITSPIXEL);
}

void CExtPaintManager::PaintGradientRect(CDC& dc, const RECT& rc, COLORREF clrA, COLORREF clrB, bool bVertical,
                                         UINT nSteps)
{
    // GradientFill is used only when msimg32 provided it, on NT, and when the test hook does not
    // force the banded path below.
    if (g_PaintManager.GradientFillFn != nullptr && g_PaintManager.OsFlags.WinNT &&
        !ExtTestHooks().bIgnoreGradientFillFn)
    {
        // For a vertical fill the first vertex, at the top, takes clrB, so clrB is at the top and
        // clrA at the bottom. A horizontal fill runs from clrA on the left to clrB on the right.
        const COLORREF first = bVertical ? clrB : clrA, second = bVertical ? clrA : clrB;
        // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte: 200 becomes
        // 0xC800.
        TRIVERTEX v[2] = {
            {rc.left, rc.top, static_cast<COLOR16>(GetRValue(first) << 8), static_cast<COLOR16>(GetGValue(first) << 8),
             static_cast<COLOR16>(GetBValue(first) << 8), 0},
            {rc.right, rc.bottom, static_cast<COLOR16>(GetRValue(second) << 8),
             static_cast<COLOR16>(GetGValue(second) << 8), static_cast<COLOR16>(GetBValue(second) << 8), 0},
        };
        GRADIENT_RECT gr = {0, 1};
        g_PaintManager.GradientFillFn(dc.GetSafeHdc(), v, 2, &gr, 1,
                                      bVertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
        return;
    }
    // Only the banded path rejects empty or inverted rectangles.
    if (rc.left >= rc.right || rc.top >= rc.bottom)
        return;
    const int nBits = GetDcBitsPerPixel(dc);
    const int nExtent = bVertical ? rc.bottom - rc.top : rc.right - rc.left;
    const UINT n = GradientBandCount(nExtent, nSteps, nBits);
    // Vertical bands are laid from the bottom edge upward, horizontal ones from the left. Each
    // band runs from the previous band's edge to the end GradientBandEnd gives, so the bands meet
    // without gaps; empty bands are skipped.
    int nPrevEdge = bVertical ? rc.bottom : rc.left;
    for (UINT i = 0; i < n; ++i)
    {
        const COLORREF clr = GradientBandColor(clrA, clrB, i, n);
        CRect band;
        if (bVertical)
        {
            const int nTop = rc.bottom - GradientBandEnd(nExtent, i, n);
            band.SetRect(rc.left, nTop, rc.right, nPrevEdge);
            nPrevEdge = nTop;
        }
        else
        {
            const int nRight = rc.left + GradientBandEnd(nExtent, i, n);
            band.SetRect(nPrevEdge, rc.top, nRight, rc.bottom);
            nPrevEdge = nRight;
        }
        if (band.IsRectEmpty())
            continue;
        // At 8 bits or fewer, each band is filled through a solid brush created for it; above
        // that, FillSolidRect paints it directly.
        if (nBits <= 8)
        {
            CBrush brush;
            brush.CreateSolidBrush(clr);
            dc.FillRect(&band, &brush);
        }
        else
            dc.FillSolidRect(&band, clr);
    }
}

// The caller owns the returned 16 by 16 screen-compatible bitmap. The result is null when no
// screen DC, bitmap or memory DC can be made.
HBITMAP CExtPaintManager::CreateHalftoneBitmap(COLORREF clrA, COLORREF clrB, int nMaskX, int nMaskY, int nExclX,
                                               int nExclY, COLORREF clrExcluded)
{
    // For either main colour, -1 means the face or highlight system colour. For the excluded
    // colour, -1 means clrA as passed in.
    const COLORREF a = clrA == static_cast<COLORREF>(-1) ? SysColor(COLOR_3DFACE) : clrA;
    const COLORREF b = clrB == static_cast<COLORREF>(-1) ? SysColor(COLOR_3DHILIGHT) : clrB;
    const COLORREF excluded = clrExcluded == static_cast<COLORREF>(-1) ? clrA : clrExcluded;
    HDC hScreen = ::GetDC(nullptr);
    if (hScreen == nullptr)
        return nullptr;
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 16, 16);
    HDC hMem = hBitmap != nullptr ? ::CreateCompatibleDC(hScreen) : nullptr;
    ::ReleaseDC(nullptr, hScreen);
    if (hMem == nullptr)
    {
        if (hBitmap != nullptr)
            ::DeleteObject(hBitmap);
        return nullptr;
    }
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            COLORREF c;
            // A pixel whose x or y shares a bit with the exclusion masks takes the excluded
            // colour; the rest form a checkerboard. With masks 1,1 and no exclusion, (0,0) is a
            // while (1,0) and (0,1) are b. Exclusion 1,1 leaves only the even-even pixels, all a.
            // Exclusion 2,2 keeps 2 by 2 checker blocks where x and y are 0, 1, 4, 5 and so on.
            if ((x & nExclX) != 0 || (y & nExclY) != 0)
                c = excluded;
            else if ((y & nMaskY) != 0)
                c = (x & nMaskX) != 0 ? a : b;
            else
                c = (x & nMaskX) != 0 ? b : a;
            ::SetPixelV(hMem, x, y, c);
        }
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    return hBitmap;
}

DWORD CExtPaintManager::GetDllVersion(const char* lpszLibraryName)
{
    HMODULE hModule = ::LoadLibraryA(lpszLibraryName);
    if (hModule == nullptr)
        return 0;
    DWORD dwVersion = 0;
    typedef HRESULT(CALLBACK * DllGetVersionFn)(DLLVERSIONINFO*);
    auto pfn = reinterpret_cast<DllGetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(hModule, "DllGetVersion")));
    if (pfn != nullptr)
    {
        DLLVERSIONINFO info = {};
        info.cbSize = sizeof(info);
        if (SUCCEEDED(pfn(&info)))
            dwVersion = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
    }
    ::FreeLibrary(hModule);
    return dwVersion;
}

// ---- the holder ----

CExtPaintManagerHolder::CExtPaintManagerHolder() : WheelScrollLinesCached(false)
{
    // GetVersionExA needs the structure size set before the call.
    OsVersionInfo.dwOSVersionInfoSize = sizeof(OsVersionInfo);
    ::GetVersionExA(&OsVersionInfo);
    const DWORD id = OsVersionInfo.dwPlatformId, major = OsVersionInfo.dwMajorVersion,
                minor = OsVersionInfo.dwMinorVersion;
    OsFlags.Win32s = id == VER_PLATFORM_WIN32s;
    OsFlags.Win9x = id == VER_PLATFORM_WIN32_WINDOWS;
    OsFlags.Win95 = OsFlags.Win9x && major == 4 && minor == 0;
    OsFlags.Win98 = OsFlags.Win9x && major == 4 && minor > 0;
    // True for every 9x release after 95, such as 4.10 or 4.90.
    OsFlags.Win98OrLater = OsFlags.Win9x && (major > 4 || (major == 4 && minor > 0));
    OsFlags.WinNT = id == VER_PLATFORM_WIN32_NT;
    OsFlags.WinNT4 = OsFlags.WinNT && major == 4;
    OsFlags.Win2000 = OsFlags.WinNT && major == 5 && minor == 0;
    OsFlags.WinXP = OsFlags.WinNT && major == 5 && minor == 1;
    OsFlags.WinNT4OrLater = OsFlags.WinNT && major >= 4;
    OsFlags.Win2000OrLater = OsFlags.WinNT && major >= 5;
    // True for NT 5.1 and later (5.1, 5.2, 6.0), but not 5.0.
    OsFlags.WinXPOrLater = OsFlags.WinNT && major >= 5 && !(major == 5 && minor == 0);
    // Detects the scheme before the first theme exists; UpdateSystemFonts repeats this on each
    // rebuild.
    DetectLunaScheme();
    // Each function pointer stays null when its library or export is missing. The modules stay
    // loaded until the destructor.
    Msimg32Module = ::LoadLibraryA("msimg32.dll");
    if (Msimg32Module != nullptr)
    {
        GradientFillFn = reinterpret_cast<GradientFillFnType>(
            reinterpret_cast<void*>(::GetProcAddress(Msimg32Module, "GradientFill")));
        AlphaBlendFn =
            reinterpret_cast<AlphaBlendFnType>(reinterpret_cast<void*>(::GetProcAddress(Msimg32Module, "AlphaBlend")));
        TransparentBltFn = reinterpret_cast<TransparentBltFnType>(
            reinterpret_cast<void*>(::GetProcAddress(Msimg32Module, "TransparentBlt")));
    }
    User32Module = ::LoadLibraryA("user32.dll");
    if (User32Module != nullptr)
    {
        AnimateWindowFn = reinterpret_cast<AnimateWindowFnType>(
            reinterpret_cast<void*>(::GetProcAddress(User32Module, "AnimateWindow")));
        SetLayeredWindowAttributesFn = reinterpret_cast<SetLayeredWindowAttributesFnType>(
            reinterpret_cast<void*>(::GetProcAddress(User32Module, "SetLayeredWindowAttributes")));
        UpdateLayeredWindowFn = reinterpret_cast<UpdateLayeredWindowFnType>(
            reinterpret_cast<void*>(::GetProcAddress(User32Module, "UpdateLayeredWindow")));
    }
    // Runs last, so the new theme's constructor and its first rebuild see the version flags and
    // the loaded functions.
    EnsurePaintManager();
}

CExtPaintManagerHolder::~CExtPaintManagerHolder()
{
    if (Msimg32Module != nullptr)
        ::FreeLibrary(Msimg32Module);
    if (User32Module != nullptr)
        ::FreeLibrary(User32Module);
    delete PaintManager;
    PaintManager = nullptr;
}

// The holder takes ownership of pNewTheme and deletes the previous theme first. Installing the
// current theme again returns true without rebuilding it.
bool CExtPaintManagerHolder::InstallPaintManager(CExtPaintManager* pNewTheme)
{
    if (PaintManager != nullptr)
    {
        if (PaintManager == pNewTheme)
            return true;
        delete PaintManager;
        PaintManager = nullptr;
    }
    if (pNewTheme == nullptr)
    {
        // With no theme given, an XP theme is made through its runtime class. If that fails, the
        // holder is left with no theme and returns false.
        CObject* pObject = RUNTIME_CLASS(CExtPaintManagerXP)->CreateObject();
        pNewTheme = pObject != nullptr && pObject->IsKindOf(RUNTIME_CLASS(CExtPaintManager))
                        ? static_cast<CExtPaintManager*>(pObject)
                        : nullptr;
        if (pNewTheme == nullptr)
        {
            delete pObject;
            return false;
        }
    }
    PaintManager = pNewTheme;
    // Builds fonts, then the colour table, then brushes, the same order as OnSysColorChange, since
    // the brushes read the colour table.
    PaintManager->UpdateSystemFonts();
    PaintManager->InitColorTable();
    PaintManager->InitBrushes();
    return true;
}

// Creates the default XP theme only when none is installed.
bool CExtPaintManagerHolder::EnsurePaintManager()
{
    return PaintManager != nullptr || InstallPaintManager(nullptr);
}

void CExtPaintManagerHolder::DetectLunaScheme()
{
    // Resets both results first, so any early return leaves no scheme and no task band colours
    // marked as read.
    OsFlags.TaskBandColorsRead = false;
    LunaScheme = LunaNone;
    if (!VisualStyles.IsAppThemed())
        return;
    WCHAR szFile[260] = {}, szColor[260] = {};
    if (VisualStyles.GetCurrentThemeName(szFile, 260, szColor, 260, nullptr, 0) == S_OK)
    {
        // Matching is case-insensitive. A theme file path containing luna.msstyles, with colour
        // name normalcolor, homestead or metallic, selects blue, olive or silver. Any other theme
        // or colour leaves LunaNone, but the task band colours are still read below.
        std::wstring file(szFile), color(szColor);
        for (wchar_t& c : file)
            c = static_cast<wchar_t>(std::towlower(c));
        for (wchar_t& c : color)
            c = static_cast<wchar_t>(std::towlower(c));
        if (file.find(L"luna.msstyles") != std::wstring::npos)
        {
            if (color == L"normalcolor")
                LunaScheme = LunaBlue;
            else if (color == L"homestead")
                LunaScheme = LunaOlive;
            else if (color == L"metallic")
                LunaScheme = LunaSilver;
        }
    }
    if (VisualStyles.OpenThemeData(::GetDesktopWindow(), L"TASKBAND") == nullptr)
        return;
    static const int kProperties[7] = {3804, 3805, 3806, 3807, 3808, 3821, 3823};
    int nRead = 0;
    // Reads the seven colours in order and stops at the first failure. TaskBandColors must hold
    // seven entries, and the flag is set only when all seven were read.
    while (nRead < 7 && VisualStyles.GetThemeColor(2, 0, kProperties[nRead], &TaskBandColors[nRead]) == S_OK)
        ++nRead;
    OsFlags.TaskBandColorsRead = nRead == 7;
    VisualStyles.CloseThemeData();
}

UINT CExtPaintManagerHolder::GetMouseWheelScrollLines()
{
    // The count stays cached until a setting, display or theme change clears
    // WheelScrollLinesCached.
    if (WheelScrollLinesCached)
        return WheelScrollLines;
    WheelScrollLinesCached = true;
    WheelScrollLines = 3;
    // NT version 4 and later query the system, 9x with version 4 or later keeps the default of 3,
    // and systems below version 4 read the registry.
    if (OsVersionInfo.dwMajorVersion >= 4)
    {
        if (OsFlags.WinNT)
            ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &WheelScrollLines, 0);
    }
    else
    {
        HKEY hKey = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &hKey) == ERROR_SUCCESS)
        {
            char szValue[256] = {};
            DWORD cbValue = sizeof(szValue) - 1;
            if (::RegQueryValueExA(hKey, "WheelScrollLines", nullptr, nullptr, reinterpret_cast<BYTE*>(szValue),
                                   &cbValue) == ERROR_SUCCESS)
            {
                // an unsigned decimal number up to the first other character
                WheelScrollLines = 0;
                // Reads digits up to the first other character, so "12 lines" gives 12 and a
                // string that starts with a non-digit gives 0.
                for (const char* p = szValue; *p >= '0' && *p <= '9'; ++p)
                    WheelScrollLines = WheelScrollLines * 10 + static_cast<UINT>(*p - '0');
            }
            ::RegCloseKey(hKey);
        }
    }
    // Every path ends here, so even a 0 from the registry passes through the clamp.
    WheelScrollLines = CExtColorMath::ClampWheelScrollLines(WheelScrollLines);
    return WheelScrollLines;
}

// Chooses one window per frame to relay system notifications. A null window, a status bar, a
// window without a frame, or one inside a plain mini frame always relays.
bool CExtPaintManagerHolder::IsSysNotifyRelayWindow(CWnd* pWnd)
{
    if (pWnd == nullptr)
        return true;
    if (pWnd->IsKindOf(RUNTIME_CLASS(CExtStatusControlBar)))
        return true;
    CFrameWnd* pFrame =
        pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pWnd) : pWnd->GetParentFrame();
    if (pFrame == nullptr)
        return true;
    // A floating dock frame defers to its parent frame.
    if (pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
        pFrame = pFrame->GetParentFrame();
    if (pFrame == nullptr || pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        return true;
    // The first matching rule decides, in this order: the frame's toolkit status bar, then the
    // first of the four dock bars that is a CExtDockOuterBar, then the first MDI tab child marked
    // as the relay. The window relays only if it is the one found; if none is found, every window
    // relays.
    CControlBar* pStatus = pFrame->GetControlBar(AFX_IDW_STATUS_BAR);
    if (pStatus != nullptr && pStatus->IsKindOf(RUNTIME_CLASS(CExtStatusControlBar)))
        return pStatus == pWnd;
    for (UINT nID : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    {
        CControlBar* pBar = pFrame->GetControlBar(nID);
        if (pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar)))
            return pBar == pWnd;
    }
    for (HWND hChild = ::GetWindow(pFrame->GetSafeHwnd(), GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        CWnd* pChild = CWnd::FromHandlePermanent(hChild);
        if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CExtTabMdiWnd)) &&
            static_cast<CExtTabWnd*>(pChild)->IsSysNotifyRelay())
            return pChild == pWnd;
    }
    return true;
}

void CExtPaintManagerHolder::HandleSysColorChange(CWnd* pWnd)
{
    if (!IsSysNotifyRelayWindow(pWnd) || PaintManager == nullptr)
        return;
    PaintManager->OnSysColorChange();
}

void CExtPaintManagerHolder::HandleSettingChange(CWnd* pWnd, WPARAM wParam, LPARAM lParam)
{
    if (!IsSysNotifyRelayWindow(pWnd) || PaintManager == nullptr)
        return;
    // Setting, display and theme changes drop the cached wheel line count before rebuilding; a
    // colour change keeps it.
    WheelScrollLinesCached = false;
    PaintManager->OnSettingChange(wParam, lParam);
}

void CExtPaintManagerHolder::HandleDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy)
{
    if (!IsSysNotifyRelayWindow(pWnd) || PaintManager == nullptr)
        return;
    WheelScrollLinesCached = false;
    PaintManager->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CExtPaintManagerHolder::HandleThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam)
{
    if (!IsSysNotifyRelayWindow(pWnd) || PaintManager == nullptr)
        return;
    WheelScrollLinesCached = false;
    PaintManager->OnThemeChanged(wParam, lParam);
}

// These are the four messages that RelaySysNotify dispatches.
bool CExtPaintManagerHolder::IsSysNotifyMessage(UINT message)
{
    return message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE || message == WM_DISPLAYCHANGE ||
           message == WM_THEMECHANGED;
}

void CExtPaintManagerHolder::RelaySysNotify(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // the theme first, so the command icons take its new colours
    switch (message)
    {
    case WM_SYSCOLORCHANGE:
        HandleSysColorChange(pWnd);
        g_CmdManager.HandleSysColorChange(pWnd);
        break;
    case WM_SETTINGCHANGE:
        HandleSettingChange(pWnd, wParam, lParam);
        g_CmdManager.HandleSettingChange(pWnd, static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam));
        break;
    case WM_DISPLAYCHANGE:
        // wParam carries the bit depth, and lParam carries the width in its low word and the
        // height in its high word, each read as a signed 16-bit value.
        HandleDisplayChange(pWnd, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)),
                            static_cast<short>(HIWORD(lParam)));
        g_CmdManager.HandleDisplayChange(pWnd, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)),
                                         static_cast<short>(HIWORD(lParam)));
        break;
    case WM_THEMECHANGED:
        HandleThemeChanged(pWnd, wParam, lParam);
        g_CmdManager.HandleThemeChanged(pWnd, wParam, lParam);
        break;
    }
}
