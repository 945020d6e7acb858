// The layered-window functions, looked up by name in USER32 once per process,
// for the tree list's popups (tooltip, drag images, drop markers). A popup is
// layered when both exist; without them the popups stay opaque.
#pragma once

#include <windows.h>

namespace treelist
{

typedef BOOL(WINAPI* SetLayeredWindowAttributesFn)(HWND, COLORREF, BYTE, DWORD);
typedef BOOL(WINAPI* UpdateLayeredWindowFn)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// Null where the system has none. Filled by the first IsLayeredAvailable.
extern SetLayeredWindowAttributesFn g_pfnSetLayeredWindowAttributes;
extern UpdateLayeredWindowFn g_pfnUpdateLayeredWindow;

bool IsLayeredAvailable();
// SetLayeredWindowAttributes with LWA_ALPHA.
void SetLayeredAlpha(HWND hWnd, COLORREF crKey, BYTE nAlpha);
// UpdateLayeredWindow with per-pixel alpha from a memory context at (0, 0),
// scaled by a constant alpha.
void UpdateLayeredFrom(HWND hWnd, POINT ptDest, SIZE size, HDC hdcSource, BYTE nConstantAlpha);

} // namespace treelist
