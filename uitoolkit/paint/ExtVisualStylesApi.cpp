#include "uitoolkit/paint/ExtVisualStylesApi.h"

#include "uitoolkit/paint/ExtPaintManager.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace
{

template <class Fn>
void Lookup(HMODULE hModule, const char* name, Fn& pfn)
{
    pfn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(hModule, name)));
}

// Whether the remembered list starts with the one asked for: the data of
// "BUTTON;EDIT" are those of "BUTTON". Class names ignore case.
bool StartsWithClassList(LPCWSTR lpszRemembered, LPCWSTR lpszAsked)
{
    for (; *lpszAsked != 0; ++lpszRemembered, ++lpszAsked)
    {
        if (std::towlower(*lpszRemembered) != std::towlower(*lpszAsked))
            return false;
    }
    return true;
}

} // namespace

CExtVisualStylesApi::CExtVisualStylesApi()
{
    m_hLibrary = ::GetModuleHandleA("UxTheme.dll");
    if (m_hLibrary == nullptr)
    {
        m_hLibrary = ::LoadLibraryA("UxTheme.dll");
        if (m_hLibrary != nullptr)
            m_nFlags |= 1;
    }
    if (m_hLibrary != nullptr)
    {
        Lookup(m_hLibrary, "OpenThemeData", m_pfnOpenThemeData);
        Lookup(m_hLibrary, "CloseThemeData", m_pfnCloseThemeData);
        Lookup(m_hLibrary, "DrawThemeBackground", m_pfnDrawThemeBackground);
        Lookup(m_hLibrary, "DrawThemeText", m_pfnDrawThemeText);
        Lookup(m_hLibrary, "GetThemeBackgroundContentRect", m_pfnGetThemeBackgroundContentRect);
        Lookup(m_hLibrary, "GetThemeBackgroundExtent", m_pfnGetThemeBackgroundExtent);
        Lookup(m_hLibrary, "GetThemePartSize", m_pfnGetThemePartSize);
        Lookup(m_hLibrary, "GetThemeTextExtent", m_pfnGetThemeTextExtent);
        Lookup(m_hLibrary, "GetThemeTextMetrics", m_pfnGetThemeTextMetrics);
        Lookup(m_hLibrary, "GetThemeBackgroundRegion", m_pfnGetThemeBackgroundRegion);
        Lookup(m_hLibrary, "HitTestThemeBackground", m_pfnHitTestThemeBackground);
        Lookup(m_hLibrary, "DrawThemeEdge", m_pfnDrawThemeEdge);
        Lookup(m_hLibrary, "DrawThemeIcon", m_pfnDrawThemeIcon);
        Lookup(m_hLibrary, "IsThemePartDefined", m_pfnIsThemePartDefined);
        Lookup(m_hLibrary, "IsThemeBackgroundPartiallyTransparent", m_pfnIsThemeBackgroundPartiallyTransparent);
        Lookup(m_hLibrary, "GetThemeColor", m_pfnGetThemeColor);
        Lookup(m_hLibrary, "GetThemeMetric", m_pfnGetThemeMetric);
        Lookup(m_hLibrary, "GetThemeString", m_pfnGetThemeString);
        Lookup(m_hLibrary, "GetThemeBool", m_pfnGetThemeBool);
        Lookup(m_hLibrary, "GetThemeInt", m_pfnGetThemeInt);
        Lookup(m_hLibrary, "GetThemeEnumValue", m_pfnGetThemeEnumValue);
        Lookup(m_hLibrary, "GetThemePosition", m_pfnGetThemePosition);
        Lookup(m_hLibrary, "GetThemeFont", m_pfnGetThemeFont);
        Lookup(m_hLibrary, "GetThemeRect", m_pfnGetThemeRect);
        Lookup(m_hLibrary, "GetThemeMargins", m_pfnGetThemeMargins);
        Lookup(m_hLibrary, "GetThemeIntList", m_pfnGetThemeIntList);
        Lookup(m_hLibrary, "GetThemePropertyOrigin", m_pfnGetThemePropertyOrigin);
        Lookup(m_hLibrary, "SetWindowTheme", m_pfnSetWindowTheme);
        Lookup(m_hLibrary, "GetThemeFilename", m_pfnGetThemeFilename);
        Lookup(m_hLibrary, "GetThemeSysColor", m_pfnGetThemeSysColor);
        Lookup(m_hLibrary, "GetThemeSysColorBrush", m_pfnGetThemeSysColorBrush);
        Lookup(m_hLibrary, "GetThemeSysBool", m_pfnGetThemeSysBool);
        Lookup(m_hLibrary, "GetThemeSysSize", m_pfnGetThemeSysSize);
        Lookup(m_hLibrary, "GetThemeSysFont", m_pfnGetThemeSysFont);
        Lookup(m_hLibrary, "GetThemeSysString", m_pfnGetThemeSysString);
        Lookup(m_hLibrary, "GetThemeSysInt", m_pfnGetThemeSysInt);
        Lookup(m_hLibrary, "IsThemeActive", m_pfnIsThemeActive);
        Lookup(m_hLibrary, "IsAppThemed", m_pfnIsAppThemed);
        Lookup(m_hLibrary, "GetWindowTheme", m_pfnGetWindowTheme);
        Lookup(m_hLibrary, "EnableThemeDialogTexture", m_pfnEnableThemeDialogTexture);
        Lookup(m_hLibrary, "IsThemeDialogTextureEnabled", m_pfnIsThemeDialogTextureEnabled);
        Lookup(m_hLibrary, "GetThemeAppProperties", m_pfnGetThemeAppProperties);
        Lookup(m_hLibrary, "SetThemeAppProperties", m_pfnSetThemeAppProperties);
        Lookup(m_hLibrary, "GetCurrentThemeName", m_pfnGetCurrentThemeName);
        Lookup(m_hLibrary, "GetThemeDocumentationProperty", m_pfnGetThemeDocumentationProperty);
        Lookup(m_hLibrary, "DrawThemeParentBackground", m_pfnDrawThemeParentBackground);
        Lookup(m_hLibrary, "EnableTheming", m_pfnEnableTheming);
        Lookup(m_hLibrary, "DrawThemeBackgroundEx", m_pfnDrawThemeBackgroundEx);
    }
    m_dwComCtlVersion = CExtPaintManager::GetDllVersion("COMCTL32.DLL");
}

CExtVisualStylesApi::~CExtVisualStylesApi()
{
    CloseThemeData();
    if (m_hLibrary != nullptr && (m_nFlags & 1) != 0)
        ::FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
}

bool CExtVisualStylesApi::IsAvailable() const
{
    if (m_hLibrary == nullptr || !IsThemeActive() || (GetThemeAppProperties() & 2) == 0)
        return false;
    return HIWORD(m_dwComCtlVersion) > 5;
}

HTHEME CExtVisualStylesApi::OpenThemeData(HWND hWnd, LPCWSTR lpszClassList)
{
    if (m_pfnOpenThemeData == nullptr)
        return nullptr;
    WCHAR szBuffer[260] = {};
    if (lpszClassList != nullptr && *lpszClassList != 0)
        std::wcsncpy(szBuffer, lpszClassList, 259);
    else if (hWnd != nullptr)
    {
        char szClass[260] = {};
        ::GetClassNameA(hWnd, szClass, 260);
        ::MultiByteToWideChar(CP_ACP, 0, szClass, -1, szBuffer, 260);
    }
    if (m_hTheme != nullptr && hWnd == m_hWndTheme && ::IsWindow(hWnd) && StartsWithClassList(m_szClassList, szBuffer))
        return m_hTheme;
    CloseThemeData();
    HTHEME hTheme = m_pfnOpenThemeData(hWnd, szBuffer);
    if (hTheme != nullptr)
    {
        m_hTheme = hTheme;
        m_hWndTheme = hWnd;
        // A list longer than the remembered buffer is not remembered, so it
        // is never matched against a cut copy of itself.
        if (std::wcslen(szBuffer) < static_cast<size_t>(kClassListChars))
            std::wcscpy(m_szClassList, szBuffer);
    }
    return hTheme;
}

HRESULT CExtVisualStylesApi::CloseThemeData()
{
    if (m_hTheme == nullptr)
        return 0;
    const HRESULT hr = CloseThemeHandle(m_hTheme);
    m_hTheme = nullptr;
    m_szClassList[0] = 0;
    m_hWndTheme = nullptr;
    return hr;
}

HRESULT CExtVisualStylesApi::CloseThemeHandle(HTHEME hTheme)
{
    // The platform may fault on data whose window is gone: such a handle is
    // dropped without asking it.
    if (hTheme == nullptr || m_pfnCloseThemeData == nullptr || !::IsWindow(m_hWndTheme))
        return 0;
    return m_pfnCloseThemeData(hTheme);
}

HRESULT CExtVisualStylesApi::DrawThemeBackground(HDC hDC, int nPart, int nState, const RECT* pRect, const RECT* pClip)
{
    if (m_pfnDrawThemeBackground == nullptr)
        return S_FALSE;
    return m_pfnDrawThemeBackground(m_hTheme, hDC, nPart, nState, pRect, pClip);
}

HRESULT CExtVisualStylesApi::DrawThemeTextW(HDC hDC, int nPart, int nState, LPCWSTR lpszText, int nCount, DWORD dwFlags,
                                            DWORD dwFlags2, const RECT* pRect)
{
    if (m_pfnDrawThemeText == nullptr)
        return S_FALSE;
    return m_pfnDrawThemeText(m_hTheme, hDC, nPart, nState, lpszText, nCount, dwFlags, dwFlags2, pRect);
}

HRESULT CExtVisualStylesApi::DrawThemeText(HDC hDC, int nPart, int nState, LPCSTR lpszText, int nCount, DWORD dwFlags,
                                           DWORD dwFlags2, const RECT* pRect)
{
    if (lpszText == nullptr)
        return DrawThemeTextW(hDC, nPart, nState, nullptr, nCount, dwFlags, dwFlags2, pRect);
    const int nChars = ::MultiByteToWideChar(CP_ACP, 0, lpszText, -1, nullptr, 0);
    std::vector<WCHAR> wide(nChars > 0 ? nChars : 1, 0);
    ::MultiByteToWideChar(CP_ACP, 0, lpszText, -1, wide.data(), nChars);
    return DrawThemeTextW(hDC, nPart, nState, wide.data(), nCount, dwFlags, dwFlags2, pRect);
}

HRESULT CExtVisualStylesApi::GetThemeColor(int nPart, int nState, int nProperty, COLORREF* pColor)
{
    if (m_pfnGetThemeColor == nullptr)
        return S_FALSE;
    return m_pfnGetThemeColor(m_hTheme, nPart, nState, nProperty, pColor);
}

HRESULT CExtVisualStylesApi::GetCurrentThemeName(LPWSTR lpszFile, int nFileChars, LPWSTR lpszColor, int nColorChars,
                                                 LPWSTR lpszSize, int nSizeChars)
{
    if (m_pfnGetCurrentThemeName == nullptr)
        return S_FALSE;
    return m_pfnGetCurrentThemeName(lpszFile, nFileChars, lpszColor, nColorChars, lpszSize, nSizeChars);
}

BOOL CExtVisualStylesApi::IsThemeActive() const
{
    return m_pfnIsThemeActive != nullptr ? m_pfnIsThemeActive() : FALSE;
}

DWORD CExtVisualStylesApi::GetThemeAppProperties() const
{
    return m_pfnGetThemeAppProperties != nullptr ? m_pfnGetThemeAppProperties() : 0;
}

BOOL CExtVisualStylesApi::IsAppThemed() const
{
    return m_hLibrary != nullptr && m_pfnIsAppThemed != nullptr ? m_pfnIsAppThemed() : FALSE;
}
