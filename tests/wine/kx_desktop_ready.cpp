// Answers whether this Wine session can make windows yet (exit status 0).
//
// The first window of a session starts Wine's desktop process, which the
// program making that window waits for only so long: on a busy machine it
// gives up, and every window that program makes afterwards fails, so all its
// tests fail at once. A later program of the same session finds the desktop
// up. wine-run.sh runs this until it answers yes, before the program it runs.
#include <windows.h>

int main()
{
    HWND hWnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (hWnd == nullptr)
        return 1;
    ::DestroyWindow(hWnd);
    return 0;
}
