#include "uitoolkit/paint/ExtVisualStylesApi.h"

#include "uitoolkit/paint/ExtPaintManager.h"

#include <cwchar>
#include <vector>

namespace
{

template <class Fn>
void Lookup(HMODULE hModule, const char* name, Fn& pfn)
{
    pfn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(hModule, name)));
}

// Whether the remembered list starts with the one asked for, compared over
// the asked list's length: the data of "BUTTON;EDIT" are those of "BUTTON".
bool StartsWithClassList(LPCWSTR lpszRemembered, LPCWSTR lpszAsked)
{
    return std::wcsncmp(lpszRemembered, lpszAsked, std::wcslen(lpszAsked)) == 0;
}

// A trap for processor faults around one call into the platform: the
// thread that raised the fault is sent back to the point after the call,
// which then answers as a failed call. Only the arming thread is trapped,
// and only while the call runs.
struct FaultTrap
{
    void* jump[5] = {}; // __builtin_setjmp's buffer
    DWORD dwThreadId = 0;
};
FaultTrap* volatile g_pTrap = nullptr;

bool IsProcessorFault(DWORD dwCode)
{
    switch (dwCode)
    {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW: return true;
    default: return false;
    }
}

// Entered in place of the faulting instruction, on the faulting thread's
// stack: leaves the platform's frames for the trap's.
[[noreturn]] void ResumeAtTrap()
{
    __builtin_longjmp(g_pTrap->jump, 1);
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info)
{
    FaultTrap* pTrap = g_pTrap;
    if (pTrap == nullptr || pTrap->dwThreadId != ::GetCurrentThreadId() ||
        !IsProcessorFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT* context = info->ContextRecord;
    // A fresh frame below the faulting one, aligned as after a call.
#if defined(_WIN64)
    context->Rsp = ((context->Rsp - 256) & ~static_cast<DWORD64>(15)) - 8;
    context->Rip = reinterpret_cast<DWORD64>(&ResumeAtTrap);
#else
    context->Esp = ((context->Esp - 256) & ~static_cast<DWORD>(15)) - 4;
    context->Eip = reinterpret_cast<DWORD>(&ResumeAtTrap);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The platform's CloseThemeData under the trap: its result, or 1 when it
// faulted.
__attribute__((noinline)) HRESULT CloseThemeDataGuarded(CExtVisualStylesApi::CloseThemeDataFn pfn, HTHEME hTheme)
{
    FaultTrap trap;
    trap.dwThreadId = ::GetCurrentThreadId();
    void* pHandler = ::AddVectoredExceptionHandler(1, OnFault);
    if (pHandler == nullptr)
        return pfn(hTheme);
    volatile HRESULT hr = 1;
    g_pTrap = &trap;
    if (__builtin_setjmp(trap.jump) == 0)
        hr = pfn(hTheme);
    g_pTrap = nullptr;
    ::RemoveVectoredExceptionHandler(pHandler);
    return hr;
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
    // dropped without asking it, and a fault it raises all the same is
    // caught and answered as 1.
    if (hTheme == nullptr || m_pfnCloseThemeData == nullptr || !::IsWindow(m_hWndTheme))
        return 0;
    return CloseThemeDataGuarded(m_pfnCloseThemeData, hTheme);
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
