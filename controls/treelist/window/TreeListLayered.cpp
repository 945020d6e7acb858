/*
 * Looks up two USER32 layered-window functions by name on first use and keeps them in the globals.
 * The wrappers call through when the functions exist and otherwise do nothing, so callers never
 * need their own null checks.
 */
#include "controls/treelist/window/TreeListLayered.h"

namespace treelist
{

SetLayeredWindowAttributesFn g_pfnSetLayeredWindowAttributes = nullptr;
UpdateLayeredWindowFn g_pfnUpdateLayeredWindow = nullptr;

namespace
{

void LookUpLayeredFunctions()
{
    // The flag is set before the lookup, so a lookup that fails is never tried again.
    static bool looked = false;
    if (looked)
        return;
    looked = true;
    // GetModuleHandleA takes no reference. When USER32 is not loaded, both pointers stay null.
    HMODULE hUser = ::GetModuleHandleA("USER32.DLL");
    if (!hUser)
        return;
    g_pfnSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFn>(
        reinterpret_cast<void*>(::GetProcAddress(hUser, "SetLayeredWindowAttributes")));
    g_pfnUpdateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(hUser, "UpdateLayeredWindow")));
}

} // namespace

bool IsLayeredAvailable()
{
    LookUpLayeredFunctions();
    return g_pfnSetLayeredWindowAttributes && g_pfnUpdateLayeredWindow;
}

void SetLayeredAlpha(HWND hWnd, COLORREF crKey, BYTE nAlpha)
{
    LookUpLayeredFunctions();
    if (g_pfnSetLayeredWindowAttributes)
        g_pfnSetLayeredWindowAttributes(hWnd, crKey, nAlpha, LWA_ALPHA);
}

void UpdateLayeredFrom(HWND hWnd, POINT ptDest, SIZE size, HDC hdcSource, BYTE nConstantAlpha)
{
    LookUpLayeredFunctions();
    if (!g_pfnUpdateLayeredWindow)
        return;
    POINT ptSource = {0, 0};
    // The constant alpha scales the source's own per-pixel alpha. For example, 128 draws the
    // bitmap at about half its alpha.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, nConstantAlpha, AC_SRC_ALPHA};
    g_pfnUpdateLayeredWindow(hWnd, nullptr, &ptDest, &size, hdcSource, &ptSource, 0, &blend, ULW_ALPHA);
}

} // namespace treelist
