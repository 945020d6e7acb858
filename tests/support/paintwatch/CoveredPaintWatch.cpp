// A hook library the app driver sets on the program's window thread. It
// counts the WM_PAINT messages that reach an MDI child other than the active
// one, or any window inside such a child, and keeps the count as the
// property "KxCoveredPaints" of the MDI client, where the driver reads it: a
// maximised child hides every other child, and such a paint draws nothing
// that shows. Both hooks are needed: GetMessage hands out the queued paints,
// UpdateWindow and RedrawWindow send theirs.
// A WM_NULL with WPARAM kQueueMark that the driver posts to a window is
// noted, its LPARAM as the window's property "KxQueueMark", when the program
// takes it from its queue: by then it has taken everything posted before.
#include <windows.h>

namespace
{
const char kCount[] = "KxCoveredPaints";
const WPARAM kQueueMark = 0x4B58;

bool IsMdiClient(HWND hWnd)
{
    char cls[32] = "";
    GetClassNameA(hWnd, cls, sizeof(cls));
    return lstrcmpiA(cls, "MDIClient") == 0;
}

void Note(HWND hWnd)
{
    for (HWND h = hWnd; h != nullptr; h = GetParent(h))
    {
        const HWND hParent = GetParent(h);
        if (hParent == nullptr || !IsMdiClient(hParent))
            continue;
        if (h != reinterpret_cast<HWND>(SendMessageA(hParent, WM_MDIGETACTIVE, 0, 0)))
            SetPropA(hParent, kCount,
                     reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(GetPropA(hParent, kCount)) + 1));
        return;
    }
}
} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK KxCoveredPaintGetMessage(int nCode, WPARAM wParam, LPARAM lParam)
{
    const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
    if (nCode == HC_ACTION && wParam == PM_REMOVE && pMsg->message == WM_PAINT)
        Note(pMsg->hwnd);
    if (nCode == HC_ACTION && pMsg->message == WM_NULL && pMsg->wParam == kQueueMark)
        SetPropA(pMsg->hwnd, "KxQueueMark", reinterpret_cast<HANDLE>(pMsg->lParam));
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK KxCoveredPaintCallWndProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->message == WM_PAINT)
        Note(pMsg->hwnd);
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
