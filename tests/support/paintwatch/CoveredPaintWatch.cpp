// A hook library the app driver sets on the program's window thread. It
// counts the WM_PAINT messages that reach an MDI child other than the active
// one, or any window inside such a child, and keeps the count as the
// property "KxCoveredPaints" of the MDI client, where the driver reads it: a
// maximised child hides every other child, and such a paint draws nothing
// that shows. Both hooks are needed: GetMessage hands out the queued paints,
// UpdateWindow and RedrawWindow send theirs.
// Each time the MDI client takes another place or size, the property
// "KxClientMoves" of the client counts it: the projects' area jumping. The
// client's place is first taken when the driver asks it for its active
// child; the property "KxClientSeen" tells it has been.
// A WM_NULL with WPARAM kQueueMark that the driver posts to a window is
// noted, its LPARAM as the window's property "KxQueueMark", when the program
// takes it from its queue: by then it has taken everything posted before.
#include <windows.h>

namespace
{
const char kCount[] = "KxCoveredPaints";
const char kMoves[] = "KxClientMoves";
const char kSeen[] = "KxClientSeen";
const WPARAM kQueueMark = 0x4B58;
// where the MDI client was when last seen
HWND g_hClient = nullptr;
RECT g_rcClient = {};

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

// The client's place in its parent, compared with the last one seen.
void NoteClientPlace(HWND hClient)
{
    RECT rc = {};
    GetWindowRect(hClient, &rc);
    MapWindowPoints(nullptr, GetParent(hClient), reinterpret_cast<POINT*>(&rc), 2);
    if (hClient == g_hClient && !EqualRect(&rc, &g_rcClient))
        SetPropA(hClient, kMoves, reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(GetPropA(hClient, kMoves)) + 1));
    g_hClient = hClient;
    g_rcClient = rc;
    SetPropA(hClient, kSeen, reinterpret_cast<HANDLE>(1));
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

// After the client took the message: it has its new place by then.
extern "C" __declspec(dllexport) LRESULT CALLBACK KxCoveredPaintCallWndProcRet(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* pMsg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (nCode == HC_ACTION && IsMdiClient(pMsg->hwnd) &&
        (pMsg->message == WM_WINDOWPOSCHANGED || pMsg->message == WM_MDIGETACTIVE))
        NoteClientPlace(pMsg->hwnd);
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
