// A thin wrapper over the visual-styles library, loaded at run time so that
// the program also runs where it is missing. At most one theme-data handle
// is open at a time; opening data for another class list or window closes
// the previous one first.
#pragma once

#include "framework/core/AfxTypes.h"

typedef HANDLE HTHEME;

class CExtVisualStylesApi
{
public:
    typedef HTHEME(WINAPI* OpenThemeDataFn)(HWND, LPCWSTR);
    typedef HRESULT(WINAPI* CloseThemeDataFn)(HTHEME);
    typedef HRESULT(WINAPI* DrawThemeBackgroundFn)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    typedef HRESULT(WINAPI* DrawThemeTextFn)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
    typedef HRESULT(WINAPI* GetThemeColorFn)(HTHEME, int, int, int, COLORREF*);
    typedef HRESULT(WINAPI* GetCurrentThemeNameFn)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    typedef BOOL(WINAPI* IsThemeActiveFn)();
    typedef BOOL(WINAPI* IsAppThemedFn)();
    typedef DWORD(WINAPI* GetThemeAppPropertiesFn)();

    // Characters of a remembered class list, terminator included.
    static const int kClassListChars = 130;

    CExtVisualStylesApi();
    ~CExtVisualStylesApi();
    CExtVisualStylesApi(const CExtVisualStylesApi&) = delete;
    CExtVisualStylesApi& operator=(const CExtVisualStylesApi&) = delete;

    bool IsAvailable() const;
    HTHEME OpenThemeData(HWND hWnd, LPCWSTR lpszClassList);
    HRESULT CloseThemeData();
    HRESULT CloseThemeHandle(HTHEME hTheme);
    HRESULT DrawThemeBackground(HDC hDC, int nPart, int nState, const RECT* pRect, const RECT* pClip);
    HRESULT DrawThemeTextW(HDC hDC, int nPart, int nState, LPCWSTR lpszText, int nCount, DWORD dwFlags, DWORD dwFlags2,
                           const RECT* pRect);
    HRESULT DrawThemeText(HDC hDC, int nPart, int nState, LPCSTR lpszText, int nCount, DWORD dwFlags, DWORD dwFlags2,
                          const RECT* pRect);
    HRESULT GetThemeColor(int nPart, int nState, int nProperty, COLORREF* pColor);
    HRESULT GetCurrentThemeName(LPWSTR lpszFile, int nFileChars, LPWSTR lpszColor, int nColorChars, LPWSTR lpszSize,
                                int nSizeChars);
    BOOL IsThemeActive() const;
    DWORD GetThemeAppProperties() const;
    BOOL IsAppThemed() const;

    HTHEME m_hTheme = nullptr;
    HMODULE m_hLibrary = nullptr;
    BYTE m_nFlags = 0; // bit 0: the library was loaded here and is freed here
    DWORD m_dwComCtlVersion = 0;
    WCHAR m_szClassList[kClassListChars] = {};
    HWND m_hWndTheme = nullptr;

    // The library's entry points in its own order, null where it lacks one;
    // the wrapper forwards to the typed ones, which tests may replace.
    OpenThemeDataFn m_pfnOpenThemeData = nullptr;
    CloseThemeDataFn m_pfnCloseThemeData = nullptr;
    DrawThemeBackgroundFn m_pfnDrawThemeBackground = nullptr;
    DrawThemeTextFn m_pfnDrawThemeText = nullptr;
    FARPROC m_pfnGetThemeBackgroundContentRect = nullptr;
    FARPROC m_pfnGetThemeBackgroundExtent = nullptr;
    FARPROC m_pfnGetThemePartSize = nullptr;
    FARPROC m_pfnGetThemeTextExtent = nullptr;
    FARPROC m_pfnGetThemeTextMetrics = nullptr;
    FARPROC m_pfnGetThemeBackgroundRegion = nullptr;
    FARPROC m_pfnHitTestThemeBackground = nullptr;
    FARPROC m_pfnDrawThemeEdge = nullptr;
    FARPROC m_pfnDrawThemeIcon = nullptr;
    FARPROC m_pfnIsThemePartDefined = nullptr;
    FARPROC m_pfnIsThemeBackgroundPartiallyTransparent = nullptr;
    GetThemeColorFn m_pfnGetThemeColor = nullptr;
    FARPROC m_pfnGetThemeMetric = nullptr;
    FARPROC m_pfnGetThemeString = nullptr;
    FARPROC m_pfnGetThemeBool = nullptr;
    FARPROC m_pfnGetThemeInt = nullptr;
    FARPROC m_pfnGetThemeEnumValue = nullptr;
    FARPROC m_pfnGetThemePosition = nullptr;
    FARPROC m_pfnGetThemeFont = nullptr;
    FARPROC m_pfnGetThemeRect = nullptr;
    FARPROC m_pfnGetThemeMargins = nullptr;
    FARPROC m_pfnGetThemeIntList = nullptr;
    FARPROC m_pfnGetThemePropertyOrigin = nullptr;
    FARPROC m_pfnSetWindowTheme = nullptr;
    FARPROC m_pfnGetThemeFilename = nullptr;
    FARPROC m_pfnGetThemeSysColor = nullptr;
    FARPROC m_pfnGetThemeSysColorBrush = nullptr;
    FARPROC m_pfnGetThemeSysBool = nullptr;
    FARPROC m_pfnGetThemeSysSize = nullptr;
    FARPROC m_pfnGetThemeSysFont = nullptr;
    FARPROC m_pfnGetThemeSysString = nullptr;
    FARPROC m_pfnGetThemeSysInt = nullptr;
    IsThemeActiveFn m_pfnIsThemeActive = nullptr;
    IsAppThemedFn m_pfnIsAppThemed = nullptr;
    FARPROC m_pfnGetWindowTheme = nullptr;
    FARPROC m_pfnEnableThemeDialogTexture = nullptr;
    FARPROC m_pfnIsThemeDialogTextureEnabled = nullptr;
    GetThemeAppPropertiesFn m_pfnGetThemeAppProperties = nullptr;
    FARPROC m_pfnSetThemeAppProperties = nullptr;
    GetCurrentThemeNameFn m_pfnGetCurrentThemeName = nullptr;
    FARPROC m_pfnGetThemeDocumentationProperty = nullptr;
    FARPROC m_pfnDrawThemeParentBackground = nullptr;
    FARPROC m_pfnEnableTheming = nullptr;
    FARPROC m_pfnDrawThemeBackgroundEx = nullptr;
};
